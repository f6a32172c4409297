/*
 * Checks the syntax of WHERE expressions and stores their text in a pool; it builds no tree and
 * evaluates nothing. The checker is a recursive descent reader whose methods follow the grammar
 * rules and move one shared offset forward without trying a second reading. The first failure
 * records its message and offset and ends the whole read. scan_where_expression and
 * valid_where_expression both use this reader, whereas compile_where_expression copies its text
 * unchecked.
 */
#include "hostkernel/where_expression.h"

#include <cstring>

#include "hostkernel/pool.h"

namespace hk {

where_expression *compile_where_expression(pool &p, std::string_view text) {
  // One block holds the record, the text and one more byte, so a text of 3 characters takes
  // sizeof(where_expression) + 4 bytes. The last byte and reserved are not written here and keep
  // what the allocation put there.
  auto block = static_cast<char *>(
      p.allocate(static_cast<int64_t>(sizeof(where_expression) + text.size() + 1), pool_flag_zero));
  if (block == nullptr) return nullptr;
  auto e = reinterpret_cast<where_expression *>(block);
  char *copy = block + sizeof(where_expression);
  std::memcpy(copy, text.data(), text.size());
  e->text = copy;
  e->length = static_cast<int32_t>(text.size());
  return e;
}

}  // namespace hk

namespace hk {

namespace {

bool word_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Good for a single read: the offset, the depth and the first error are not reset.
class where_reader {
 public:
  explicit where_reader(std::string_view text) : text_(text) {}

  where_scan read() {
    where_scan out;
    if (expression() && expect_close()) {
      out.ok = true;
      // expect_close leaves the offset on the parenthesis itself, and the text after it is not
      // looked at.
      out.close = at_;
      return out;
    }
    out.error_offset = error_at_;
    out.message = message_;
    return out;
  }

 private:
  void blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' ||
                                  text_[at_] == '\r'))
      ++at_;
  }
  // Keeps the first message with the offset reached at that moment, so a rule moves at_ to the
  // place to report before it calls this.
  bool fail(std::string message) {
    if (message_.empty()) {
      message_ = std::move(message);
      error_at_ = at_;
    }
    return false;
  }
  std::string_view peek_word() {
    blanks();
    size_t end = at_;
    while (end < text_.size() && word_char(text_[end])) ++end;
    return text_.substr(at_, end - at_);
  }
  // Compares whole words, so "order" is not taken for "or". word must be in lower case: setting
  // bit 0x20 turns "O" into "o" and leaves digits unchanged.
  bool take_word(std::string_view word) {
    std::string_view w = peek_word();
    if (w.size() != word.size()) return false;
    for (size_t i = 0; i < w.size(); ++i)
      if ((w[i] | 0x20) != word[i]) return false;
    at_ += w.size();
    return true;
  }
  // Since the operands of "or" are whole terms, "and" binds tighter: a=1 or b=2 and c=3 reads as
  // a=1, then b=2 and c=3 together.
  bool expression() {
    if (!term()) return false;
    while (take_word("or"))
      if (!term()) return false;
    return true;
  }
  bool term() {
    if (!factor()) return false;
    while (take_word("and"))
      if (!factor()) return false;
    return true;
  }
  bool factor() {
    // Bounds the recursion. Each "not" and each "(" takes a level and the comparison inside takes
    // one more, so 199 parentheses around a comparison pass and 200 fail.
    if (++depth_ > depth_limit) return fail("the WHERE expression is nested too deeply");
    bool ok = factor_body();
    --depth_;
    return ok;
  }
  bool factor_body() {
    // "not" covers the next factor only: in not a=1 and b=2 it applies to a=1.
    if (take_word("not")) return factor();
    blanks();
    if (at_ < text_.size() && text_[at_] == '(') {
      ++at_;
      return expression() && expect_close() && (++at_, true);
    }
    return comparison();
  }
  bool expect_close() {
    blanks();
    if (at_ < text_.size() && text_[at_] == ')') return true;
    return fail(at_ < text_.size() ? "a WHERE expression expects \")\" here"
                                   : "the WHERE expression is not closed with \")\"");
  }
  bool comparison() {
    std::string_view name = peek_word();
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
      return fail("a WHERE expression expects a name here");
    at_ += name.size();
    // The "$" must touch the name; after a blank it would be read as a missing comparison.
    if (at_ < text_.size() && text_[at_] == '$') ++at_;
    if (!op()) return fail("a WHERE expression expects a comparison (=, ^=, <, >, <=, >=, eq, ne, lt, gt, le, ge) here");
    return literal();
  }
  bool op() {
    blanks();
    // The two-character symbols come first. Otherwise a>=1 would match ">" and leave "=1" to be
    // read as the literal.
    static constexpr std::string_view symbols[] = {"^=", "<=", ">=", "=", "<", ">"};
    for (std::string_view s : symbols)
      if (text_.substr(at_, s.size()) == s) {
        at_ += s.size();
        return true;
      }
    static constexpr std::string_view words[] = {"eq", "ne", "lt", "gt", "le", "ge"};
    for (std::string_view w : words)
      if (take_word(w)) return true;
    return false;
  }
  bool literal() {
    blanks();
    if (at_ >= text_.size()) return fail("a WHERE expression expects a quoted string or a number here");
    char c = text_[at_];
    if (c == '\'' || c == '"') {
      size_t start = at_;
      for (size_t i = at_ + 1; i < text_.size(); ++i) {
        if (text_[i] != c) continue;
        // A doubled quote does not end the string, so 'it''s' is read through to its last quote.
        if (i + 1 < text_.size() && text_[i + 1] == c) {
          ++i;
          continue;
        }
        at_ = i + 1;
        return true;
      }
      at_ = start;
      return fail("a quoted string in the WHERE expression is not closed");
    }
    size_t i = at_;
    if (text_[i] == '+' || text_[i] == '-') ++i;
    size_t digits = 0;
    while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') ++i, ++digits;
    if (i < text_.size() && text_[i] == '.') {
      ++i;
      while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') ++i, ++digits;
    }
    // Digits on either side of the point will do: ".5" and "5." pass, "." does not.
    if (digits == 0) return fail("a WHERE expression expects a quoted string or a number here");
    if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
      size_t e = i + 1;
      if (e < text_.size() && (text_[e] == '+' || text_[e] == '-')) ++e;
      // An exponent needs a digit. In "1e" the offset stays on the "e", and the check below
      // reports a number that runs into a word.
      if (e < text_.size() && text_[e] >= '0' && text_[e] <= '9') {
        i = e;
        while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') ++i;
      }
    }
    if (i < text_.size() && word_char(text_[i])) {
      at_ = i;
      return fail("a number in the WHERE expression runs into a word");
    }
    at_ = i;
    return true;
  }

  static constexpr int depth_limit = 200;
  std::string_view text_;
  size_t at_ = 0;
  int depth_ = 0;
  size_t error_at_ = 0;
  std::string message_;
};

}  // namespace

where_scan scan_where_expression(std::string_view text) { return where_reader(text).read(); }

bool valid_where_expression(std::string_view text) {
  std::string closed(text);
  // The scan needs a closing parenthesis, so one is added, and it must be the one found. In a=1)
  // or (b=2 the scan closes at offset 3, before the end, and the text is refused.
  closed += ')';
  where_scan scan = scan_where_expression(closed);
  return scan.ok && scan.close == text.size();
}

}  // namespace hk
