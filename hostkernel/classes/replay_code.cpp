/*
 * Checks a statement against one fixed shape and takes the document name and the path out of it.
 * read_replay_code drives a reader whose steps match from one shared position and move it on, so
 * they must be called in the order of the text. The first step that fails records the position,
 * the character there and what was expected, and the && chain skips the rest.
 */
#include "hostkernel/classes/replay_code.h"

namespace hk {

namespace {

constexpr std::string_view lead = "PROC DOCUMENT name=";
constexpr std::string_view middle = "; REPLAY \\";
constexpr std::string_view tail = ";run;quit;";
/* A #n above this is not a number the manager counts to. */
constexpr int64_t max_number = 1'000'000'000;

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool digit(char c) { return c >= '0' && c <= '9'; }

class reader {
 public:
  reader(std::string_view code, replay_code_error *error) : code_(code), error_(error) {}

  // Case and blanks must match exactly. On a mismatch the position stays at the first wrong
  // character, which is the one fail reports.
  bool literal(std::string_view text) {
    for (char c : text) {
      if (at_ >= code_.size() || code_[at_] != c)
        return fail(std::string("'") + c + "' of \"" + std::string(text) + "\"");
      ++at_;
    }
    return true;
  }
  bool name(std::string *out) {
    size_t start = at_;
    while (at_ < code_.size() && name_char(code_[at_])) ++at_;
    if (at_ == start) return fail("a letter, a digit or '_'");
    out->append(code_.substr(start, at_ - start));
    return true;
  }
  // Takes one or two levels. For "A.B.C" the second '.' is left over, and the literal that follows
  // refuses it.
  bool document(std::string *out) {
    if (!name(out)) return false;
    if (peek() == '.') {
      ++at_;
      *out += '.';
      return name(out);
    }
    return true;
  }
  bool quoted(std::string *out) {
    char quote = code_[at_++];
    for (;;) {
      if (at_ >= code_.size()) return fail(std::string("the closing ") + quote);
      char c = code_[at_];
      if (c == ';') return fail(std::string("the closing ") + quote + " (';' is not taken in a quoted element)");
      ++at_;
      // A quote followed by a second one is content, so 'it''s' gives it's; a single one ends the
      // element.
      if (c != quote) {
        *out += c;
      } else if (peek() == quote) {
        *out += quote;
        ++at_;
      } else {
        return true;
      }
    }
  }
  bool path(replay_request *r) {
    size_t start = at_;
    if (peek() == ';') return true;
    for (;;) {
      std::string element;
      char c = peek();
      if (c == '\'' || c == '"') {
        if (!quoted(&element)) return false;
      } else {
        if (!name(&element)) return false;
        if (peek() == '#') {
          ++at_;
          size_t digits = at_;
          int64_t n = 0;
          // Stopping once n passes max_number keeps a long run of digits from overflowing int64_t:
          // n is at most 10000000009 here.
          while (at_ < code_.size() && digit(code_[at_]) && n <= max_number)
            n = n * 10 + (code_[at_++] - '0');
          if (at_ == digits) return fail("a number after '#'");
          if (n == 0 || n > max_number) {
            // Puts the error on the first digit instead of after the number.
            at_ = digits;
            return fail("a number from 1 to 1000000000");
          }
          r->number = n;
          if (peek() != ';') return fail("';' (only the last element takes a '#' number)");
        }
      }
      r->elements.push_back(std::move(element));
      c = peek();
      if (c == ';') break;
      if (c != '\\' && c != '.') return fail("'\\', '.' or ';'");
      ++at_;
    }
    // For a\b#2 the elements are a and b, the number is 2, and the path keeps a\b#2 as written.
    r->path = std::string(code_.substr(start, at_ - start));
    return true;
  }
  bool end() {
    if (at_ != code_.size()) return fail("the end of the code");
    return true;
  }

 private:
  // The '\0' at the end equals none of the characters the steps compare with, so they need no
  // bounds check of their own.
  char peek() const { return at_ < code_.size() ? code_[at_] : '\0'; }
  bool fail(std::string expected) {
    error_->position = at_ + 1;
    error_->found = at_ < code_.size() ? std::string(1, code_[at_]) : std::string();
    error_->expected = std::move(expected);
    return false;
  }

  std::string_view code_;
  replay_code_error *error_;
  size_t at_ = 0;
};

}  // namespace

bool read_replay_code(std::string_view code, replay_request *request, replay_code_error *error) {
  // Filled apart from the caller's request, which stays untouched when a step fails.
  replay_request r;
  reader in(code, error);
  if (!in.literal(lead) || !in.document(&r.document) || !in.literal(middle) || !in.path(&r) ||
      !in.literal(tail) || !in.end())
    return false;
  *request = std::move(r);
  return true;
}

}  // namespace hk
