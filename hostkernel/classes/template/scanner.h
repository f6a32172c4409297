/*
 * The template compiler's scanner.  It reads a source text one token at a
 * time for the parser, which says which tokens it can take next: a word is
 * a keyword (without regard to case) only where the parser can take that
 * keyword, and a dotted word is a compound name or a format only where one
 * is expected; elsewhere a word is a name.
 *
 * Tokens: names (letters, digits and "_", not starting with a digit, with
 * an optional final "$"), quoted strings ('...' or "...", a doubled quote
 * standing for one; the text keeps its quotes), integers (32 bits), numbers,
 * compound names (a.b.c), formats (num8., 8.2, txt12.), punctuation, and
 * the ends: after each ";" the scanner gives the end of the input ($$$),
 * and a source whose last statement lacks ";" ends it with endjb first.
 * Comments run from a slash and a star to a star and a slash.  No token is longer than 65535 bytes.
 *
 * Settings the reduce actions change (host_scanner_set): option 3 makes
 * every word a name, option 27 splits words at ".", "\" and "#" (path
 * elements).  host_scanner_mode 1 scans the current token again.
 *
 * The first word of a scanner is a tag, so that the services can tell a
 * scanner from the other records they may be handed.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_TEMPLATE_SCANNER_H
#define VEK_HOSTKERNEL_CLASSES_TEMPLATE_SCANNER_H

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "host/parse_tables.h"
#include "hostkernel/classes/template/grammar_view.h"

namespace hk {

/* What the parser can take next. */
class token_expectation {
 public:
  virtual bool expects(int32_t token) const = 0;

 protected:
  ~token_expectation() = default;
};

/* A place in the source: line and column from 1, the column in bytes. */
struct source_location {
  int32_t line = 1;
  int32_t column = 1;
};

constexpr size_t token_length_limit = 65535;

/* Scanner options of host_scanner_set. */
constexpr int32_t scanner_option_keywords_are_names = 3;
constexpr int32_t scanner_option_split_paths = 27;

class template_scanner {
 public:
  static constexpr uint64_t scanner_tag = 0x524E4E4143534B56ull;  /* "VKSCANNR" */

  template_scanner(const grammar_view &grammar, std::string_view source);

  /* The scanner behind a handle a service was given, or null. */
  static template_scanner *of(void *handle);

  /* Scans the next token (or the current one again, after a re-scan was
   * asked for); false with an error set when the text is not a token. */
  bool scan(const token_expectation &expected);
  /* Whether the parser must scan before it goes on. */
  bool rescan_pending() const { return rescan_; }
  /* Mode 1: scan the current token again; 0: go on. */
  void set_mode(int32_t mode);
  bool set_option(int32_t option, bool on);

  /* Starts a statement; false at the end of the source (or with an error
   * set, for a comment that is not closed). */
  bool start_statement();

  const grammar_view &grammar() const { return grammar_; }
  vek::scan_token &token() { return token_; }
  const vek::scan_token &token() const { return token_; }
  source_location token_location() const { return location_of(token_start_); }
  std::string describe_token() const;

  /* The text after the current token, for readers that take over the
   * scanner (WHERE expressions, style overrides). */
  std::string_view rest() const { return source_.substr(position_); }
  size_t position() const { return position_; }
  void move_to(size_t position) { position_ = position; }
  source_location location_of(size_t offset) const;
  /* After a WHERE expression's text: the scanner gives it as one vliteral,
   * then ")", then goes on at resume. */
  void queue_expression(size_t start, size_t length, size_t close, size_t resume);

  /* The error of a failed scan or of a reader; the first one is kept. */
  bool failed() const { return !error_.empty(); }
  void fail(source_location at, std::string message);
  void fail_at(size_t offset, std::string message) { fail(location_of(offset), std::move(message)); }
  const std::string &error() const { return error_; }
  source_location error_location() const { return error_at_; }

  /* END was read: the source ends with this statement. */
  void end_source() { ended_ = true; }
  bool ended() const { return ended_; }

  /* Skips blanks and comments; false (with an error) for an open comment. */
  bool skip_blanks();

 private:
  struct pending_token {
    int32_t token;
    size_t start;
    size_t length;
  };

  void set_token(int32_t number, size_t start, size_t length);
  bool scan_word(const token_expectation &expected, size_t start);
  bool scan_number(const token_expectation &expected, size_t start);
  bool scan_quoted(size_t start);

  [[maybe_unused]] uint64_t tag_ = scanner_tag;
  vek::scan_token token_{};
  const grammar_view &grammar_;
  std::string_view source_;
  size_t position_ = 0;
  size_t token_start_ = 0;
  bool keywords_are_names_ = false;
  bool split_paths_ = false;
  bool rescan_ = false;
  bool after_terminator_ = false;
  bool statement_has_tokens_ = false;
  bool ended_ = false;
  std::deque<pending_token> queued_;
  size_t resume_ = 0;
  std::string error_;
  source_location error_at_;
  /* Token numbers of the classes and ends the scanner gives. */
  int32_t name_ = 0, quoted_ = 0, integer_ = 0, number_ = 0, compound_ = 0, format_ = 0;
  int32_t literal_ = 0, input_end_ = 0, statement_end_ = 0, semicolon_ = 0, close_paren_ = 0;
};

}  // namespace hk

#endif
