/*
 * Cuts template source into tokens on demand, asking the parser what it expects where the same
 * text can be read in several ways. For each statement, start_statement resets the state and scan
 * then delivers tokens until the parser has enough. In between, the current token can be rewound,
 * reading options switched, or an expression queued as a ready-made token. Tokens point into the
 * source rather than owning text, so the source must outlive them.
 */
#include "hostkernel/classes/template/scanner.h"

#include <cstdio>

namespace hk {

namespace {

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_letter(c) || is_digit(c); }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

const char empty_text[] = "";

std::string shown_char(char c) {
  auto u = static_cast<unsigned char>(c);
  // Visible ASCII characters are shown in quotes and others by value, so byte 1 becomes "byte
  // 0x01".
  if (u >= 0x21 && u < 0x7F) return std::string("\"") + c + "\"";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "byte 0x%02X", u);
  return buffer;
}

}  // namespace

template_scanner::template_scanner(const grammar_view &grammar, std::string_view source)
    : grammar_(grammar), source_(source) {
  // Token numbers are looked up once, by name. A class that the grammar lacks gets 0, which is not
  // a token number, and the scan functions test for that before choosing a compound name or a
  // format.
  name_ = grammar.named_token("namex");
  quoted_ = grammar.named_token("qs");
  integer_ = grammar.named_token("int");
  number_ = grammar.named_token("nbr");
  compound_ = grammar.named_token("compound");
  format_ = grammar.named_token("fmt");
  literal_ = grammar.named_token("vliteral");
  input_end_ = grammar.named_token("$$$");
  statement_end_ = grammar.named_token("endjb");
  semicolon_ = grammar.punctuation(';');
  close_paren_ = grammar.punctuation(')');
  token_.text = empty_text;
  token_.written = empty_text;
}

template_scanner *template_scanner::of(void *handle) {
  if (handle == nullptr) return nullptr;
  auto s = static_cast<template_scanner *>(handle);
  // The first eight bytes behind the handle are compared with the tag, so a non-null handle must
  // point to at least that much readable memory.
  return *static_cast<const uint64_t *>(handle) == scanner_tag ? s : nullptr;
}

source_location template_scanner::location_of(size_t offset) const {
  source_location at;
  if (offset > source_.size()) offset = source_.size();
  size_t line_start = 0;
  // Counts line breaks from the start of the source, so the cost grows with the offset. In
  // "ab\ncd", offset 4 has its line start at 3 and therefore column 2; columns count bytes.
  for (size_t i = 0; i < offset; ++i)
    if (source_[i] == '\n') ++at.line, line_start = i + 1;
  at.column = static_cast<int32_t>(offset - line_start) + 1;
  return at;
}

void template_scanner::fail(source_location at, std::string message) {
  // The first error wins: later ones are often consequences of it and must not replace its text or
  // place.
  if (!error_.empty()) return;
  error_ = std::move(message);
  error_at_ = at;
}

void template_scanner::set_mode(int32_t mode) {
  if (mode == 1) {
    rescan_ = true;
    // Going back to the current token discards queued tokens, since they were made from text that
    // will now be read again.
    queued_.clear();
    position_ = token_start_;
    /* A ";" scanned again is a ";" again, not the end after it. */
    if (token_.token_class != input_end_) after_terminator_ = false;
  } else {
    rescan_ = false;
  }
}

bool template_scanner::set_option(int32_t option, bool on) {
  if (option == scanner_option_keywords_are_names) keywords_are_names_ = on;
  else if (option == scanner_option_split_paths) split_paths_ = on;
  else return false;
  return true;
}

bool template_scanner::skip_blanks() {
  while (position_ < source_.size()) {
    char c = source_[position_];
    if (is_blank(c)) {
      ++position_;
    } else if (c == '/' && position_ + 1 < source_.size() && source_[position_ + 1] == '*') {
      size_t close = source_.find("*/", position_ + 2);
      if (close == std::string_view::npos) {
        fail_at(position_, "a comment is not closed");
        return false;
      }
      position_ = close + 2;
    } else {
      break;
    }
  }
  return true;
}

bool template_scanner::start_statement() {
  // This ends the run of end tokens that follows a ";", so the next scan reads source text again.
  // False means either no more text or an unclosed comment.
  after_terminator_ = false;
  statement_has_tokens_ = false;
  queued_.clear();
  rescan_ = false;
  if (!skip_blanks()) return false;
  return position_ < source_.size();
}

void template_scanner::set_token(int32_t number, size_t start, size_t length) {
  token_start_ = start;
  token_.token_class = static_cast<int16_t>(number);
  // An empty token gets a static empty text, so the pointer is valid even at the end of the
  // source.
  const char *text = length > 0 ? source_.data() + start : empty_text;
  token_.text = text;
  token_.written = text;
  token_.length = static_cast<uint16_t>(length);
}

void template_scanner::queue_expression(size_t start, size_t length, size_t close, size_t resume) {
  // The next two scans return the expression's text and its closing parenthesis without reading
  // any characters. Scanning then goes on at resume, which scan sets again after each queued
  // token.
  queued_.clear();
  queued_.push_back({literal_, start, length});
  queued_.push_back({close_paren_, close, 1});
  resume_ = resume;
  position_ = resume;
}

bool template_scanner::scan(const token_expectation &expected) {
  if (rescan_) {
    rescan_ = false;
    position_ = token_start_;
  }
  if (!queued_.empty()) {
    pending_token next = queued_.front();
    queued_.pop_front();
    set_token(next.token, next.start, next.length);
    position_ = resume_;
    return true;
  }
  // After a ";" each scan yields the end-of-input token without moving, so the parser can finish
  // the statement without touching the next one.
  if (after_terminator_) {
    set_token(input_end_, position_, 0);
    return true;
  }
  if (!skip_blanks()) return false;
  size_t start = position_;
  if (position_ >= source_.size()) {
    /* The last statement lacks its ";". */
    set_token(statement_end_, start, 0);
    // A source that stops without ";" gets a statement end first and the end of input on the
    // following scan.
    after_terminator_ = true;
    return true;
  }
  statement_has_tokens_ = true;
  char c = source_[position_];
  bool ok;
  if (is_letter(c)) {
    // ".5" is a number only where the parser expects one and paths are not being split; otherwise
    // the point is left to the punctuation branch.
    ok = scan_word(expected, start);
  } else if (is_digit(c) || (c == '.' && !split_paths_ && position_ + 1 < source_.size() &&
                              is_digit(source_[position_ + 1]) && expected.expects(number_))) {
    ok = scan_number(expected, start);
  } else if (c == '\'' || c == '"') {
    ok = scan_quoted(start);
  } else if (int32_t t = grammar_.punctuation(c); t != 0) {
    ++position_;
    set_token(t, start, 1);
    if (t == semicolon_) after_terminator_ = true;
    ok = true;
  } else {
    fail_at(start, shown_char(c) + " is not allowed here");
    ok = false;
  }
  // Token lengths are stored in 16 bits, so a longer token is refused here even though set_token
  // has already run.
  if (ok && position_ - start > token_length_limit) {
    fail_at(start, "a token is longer than " + std::to_string(token_length_limit) + " bytes");
    return false;
  }
  return ok;
}

bool template_scanner::scan_word(const token_expectation &expected, size_t start) {
  size_t end = start;
  while (end < source_.size() && is_name_char(source_[end])) ++end;
  // One trailing "$" belongs to the word.
  if (end < source_.size() && source_[end] == '$') ++end;
  std::string_view word = source_.substr(start, end - start);
  if (!split_paths_ && end < source_.size() && source_[end] == '.') {
    bool letter_follows = end + 1 < source_.size() && is_letter(source_[end + 1]);
    // A point followed by a letter makes a compound name only where one is expected. "a.b.2" gives
    // "a.b", because a digit cannot start a further part.
    if (letter_follows && compound_ != 0 && expected.expects(compound_)) {
      /* a.b.c */
      while (end < source_.size() && source_[end] == '.' && end + 1 < source_.size() &&
             is_letter(source_[end + 1])) {
        end += 2;
        while (end < source_.size() && is_name_char(source_[end])) ++end;
      }
      position_ = end;
      set_token(compound_, start, end - start);
      return true;
    }
    // In "dollar10.2" the word is "dollar10"; the point and the digits after it join it as a
    // format. Where no format is expected, the word ends before the point.
    if (!letter_follows && word.back() != '$' && format_ != 0 && expected.expects(format_)) {
      /* num8. or dollar10.2 */
      ++end;
      while (end < source_.size() && is_digit(source_[end])) ++end;
      position_ = end;
      set_token(format_, start, end - start);
      return true;
    }
  }
  position_ = end;
  if (!keywords_are_names_) {
    int32_t keyword = grammar_.keyword(word);
    // Keywords are not reserved: a word that the parser cannot take as a keyword at this place
    // becomes a name.
    if (keyword != 0 && expected.expects(keyword)) {
      set_token(keyword, start, end - start);
      return true;
    }
  }
  set_token(name_, start, end - start);
  return true;
}

bool template_scanner::scan_number(const token_expectation &expected, size_t start) {
  size_t end = start;
  while (end < source_.size() && is_digit(source_[end])) ++end;
  // While paths are split, "2024data" is one name, unless an integer is expected here; then the
  // digits are taken alone.
  if (split_paths_ && !expected.expects(integer_)) {
    /* A path element that begins with a digit. */
    while (end < source_.size() && is_name_char(source_[end])) ++end;
    if (end < source_.size() && source_[end] == '$') ++end;
    position_ = end;
    set_token(name_, start, end - start);
    return true;
  }
  int32_t kind = integer_;
  if (!split_paths_ && end < source_.size() && source_[end] == '.') {
    kind = format_ != 0 && expected.expects(format_) ? format_ : number_;
    ++end;
    while (end < source_.size() && is_digit(source_[end])) ++end;
  }
  // An exponent needs at least one digit. "1e5" is one number, whereas "1east" gives the integer 1
  // and leaves "east" for the next scan.
  if (kind != format_ && end < source_.size() && (source_[end] == 'e' || source_[end] == 'E')) {
    size_t exponent = end + 1;
    if (exponent < source_.size() && (source_[exponent] == '+' || source_[exponent] == '-'))
      ++exponent;
    if (exponent < source_.size() && is_digit(source_[exponent])) {
      end = exponent;
      while (end < source_.size() && is_digit(source_[end])) ++end;
      kind = number_;
    }
  }
  position_ = end;
  if (kind == integer_) {
    std::string_view digits = source_.substr(start, end - start);
    size_t first = digits.find_first_not_of('0');
    std::string_view significant = first == std::string_view::npos ? "0" : digits.substr(first);
    // Leading zeros are dropped first, so that ten digits can be compared as text of equal length:
    // "0002147483648" is refused and "0002147483647" accepted.
    if (significant.size() > 10 || (significant.size() == 10 && significant > "2147483647")) {
      fail_at(start, "the integer " + std::string(digits.substr(0, 40)) +
                         (digits.size() > 40 ? "..." : "") + " does not fit in 32 bits");
      return false;
    }
  }
  set_token(kind, start, end - start);
  return true;
}

bool template_scanner::scan_quoted(size_t start) {
  char quote = source_[start];
  size_t end = start + 1;
  for (;;) {
    if (end >= source_.size()) {
      fail_at(start, "a quoted string is not closed");
      return false;
    }
    if (source_[end] == quote) {
      // A doubled quote does not end the string. The token keeps its outer quotes and the
      // doubling, so 'it''s' is seven characters long.
      if (end + 1 < source_.size() && source_[end + 1] == quote) {
        end += 2;
        continue;
      }
      ++end;
      break;
    }
    ++end;
  }
  position_ = end;
  set_token(quoted_, start, end - start);
  return true;
}

std::string template_scanner::describe_token() const {
  int32_t t = token_.token_class;
  std::string_view text(token_.text, token_.length);
  // Long tokens are cut to 40 bytes so that error messages stay short.
  std::string shown(text.substr(0, 40));
  if (text.size() > 40) shown += "...";
  if (t == input_end_ || t == statement_end_) return "the end of the source";
  if (t == name_) return "the name " + shown;
  if (t == quoted_) return "the quoted string " + shown;
  if (t == integer_) return "the integer " + shown;
  if (t == number_) return "the number " + shown;
  if (t == compound_) return "the compound name " + shown;
  if (t == format_) return "the format " + shown;
  if (t == literal_) return "the expression " + shown;
  return "\"" + shown + "\"";
}

}  // namespace hk
