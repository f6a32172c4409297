/*
 * Reads bracketed name=value pairs directly from the scanner's source characters instead of going
 * through its tokens. One reader serves one call: its loop skips blanks, stops at the closing
 * bracket and otherwise reads a pair, moving the scanner's position forward piece by piece.
 * Failures are recorded as the scanner's error and reported as false, while pairs read before the
 * failure stay in the caller's list.
 */
#include "hostkernel/classes/style_overrides.h"

#include "hostkernel/classes/template/scanner.h"
#include "hostkernel/classes/template/template_actions.h"

namespace hk {

namespace {

bool name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool name_char(char c) { return name_start(c) || digit(c); }

class override_reader {
 public:
  override_reader(template_scanner &scanner, char close) : scanner_(scanner), close_(close) {}

  bool read(style_entries *entries) {
    for (;;) {
      if (!blanks()) return false;
      if (at_end()) {
        scanner_.fail(scanner_.token_location(),
                      std::string("the style override is not closed with \"") + close_ + "\"");
        return false;
      }
      if (peek() == close_) {
        advance(1);
        return true;
      }
      std::string name, value;
      if (!pair(&name, &value)) return false;
      entries->emplace_back(std::move(name), std::move(value));
      if (!blanks()) return false;
      // At most one separator is taken, and it may be absent: "a=1 b=2" and "a=1,b=2" give the
      // same entries. In "a=1,,b=2" the second comma stands where a name must start, so the read
      // fails.
      if (!at_end() && (peek() == ',' || peek() == ';')) advance(1);
    }
  }

 private:
  bool blanks() { return scanner_.skip_blanks(); }
  bool at_end() const { return scanner_.rest().empty(); }
  // Past the end this yields a zero byte, which is neither a digit nor a name character, so the
  // scanning loops stop there without a bounds test of their own.
  char peek(size_t i = 0) const { return i < scanner_.rest().size() ? scanner_.rest()[i] : '\0'; }
  void advance(size_t n) { scanner_.move_to(scanner_.position() + n); }
  bool fail(std::string message) {
    scanner_.fail_at(scanner_.position(), std::move(message));
    return false;
  }

  bool pair(std::string *name, std::string *value) {
    if (!name_start(peek())) return fail("a style override expects a name here");
    size_t n = 0;
    while (name_char(peek(n))) ++n;
    name->assign(scanner_.rest().substr(0, n));
    advance(n);
    if (!blanks()) return false;
    if (peek() != '=') return fail("the style override " + *name + " expects \"=\" here");
    advance(1);
    if (!blanks()) return false;
    char c = peek();
    if (c == '\'' || c == '"') return quoted(*name, value);
    size_t v = 0;
    size_t sign = c == '+' || c == '-' ? 1 : 0;
    // A sign counts only when a digit, or a point and a digit, follows it; "-.5" is a number,
    // while "-x" ends in the error below.
    bool number = digit(peek(sign)) || (peek(sign) == '.' && digit(peek(sign + 1)));
    if (number) {
      v = sign;
      while (digit(peek(v))) ++v;
      if (peek(v) == '.') {
        ++v;
        while (digit(peek(v))) ++v;
      }
      // The unit is either one "%" or a run of letters: "1.5in" gives v = 5 and "50%" gives v = 3.
      if (peek(v) == '%') ++v;
      else
        while (name_start(peek(v))) ++v;
      if (peek(v) == '$') ++v;
    } else if (name_start(c)) {
      while (name_char(peek(v))) ++v;
    } else {
      return fail("the style override " + *name + " expects a name, a number or a quoted text here");
    }
    if (v > token_length_limit) return fail("a style override value is longer than 65535 bytes");
    value->assign(scanner_.rest().substr(0, v));
    advance(v);
    return true;
  }

  bool quoted(const std::string &name, std::string *value) {
    std::string_view rest = scanner_.rest();
    char quote = rest[0];
    for (size_t i = 1; i < rest.size(); ++i) {
      if (rest[i] != quote) continue;
      // A doubled quote stands for a quote inside the text, so both characters are stepped over:
      // 'it''s' closes at index 6, not at index 3.
      if (i + 1 < rest.size() && rest[i + 1] == quote) {
        ++i;
        continue;
      }
      if (i + 1 > token_length_limit) return fail("a style override value is longer than 65535 bytes");
      *value = unquoted(rest.substr(0, i + 1));
      advance(i + 1);
      return true;
    }
    return fail("the quoted value of the style override " + name + " is not closed");
  }

  template_scanner &scanner_;
  char close_;
};

}  // namespace

bool read_style_overrides(template_scanner &scanner, char close, style_entries *entries) {
  return override_reader(scanner, close).read(entries);
}

}  // namespace hk
