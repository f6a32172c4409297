#include "hostkernel/path_expression.h"

#include <cctype>
#include <deque>
#include <memory>

#include "hostkernel/session.h"
#include "hostkernel/session_tables.h"

namespace hk {

namespace {

/* Recursion is bounded: a deeper nesting is a syntax error. */
constexpr int max_depth = 200;

class path_parser {
 public:
  explicit path_parser(std::string_view text) : text_(text) {}

  bool parse(std::vector<std::string> *paths) {
    paths_ = paths;
    if (!alternative(0)) return false;
    blanks();
    if (at_ < text_.size()) return fail("the end of the expression");
    return true;
  }
  size_t position() const { return error_at_ + 1; }
  const std::string &expected() const { return expected_; }

 private:
  void blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }
  bool fail(const char *expected) {
    error_at_ = at_;
    expected_ = expected;
    return false;
  }
  bool take(char c) {
    blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool take_word(std::string_view word) {
    blanks();
    if (text_.substr(at_, word.size()) != word) return false;
    size_t after = at_ + word.size();
    if (after < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[after])) ||
                                 text_[after] == '_'))
      return false;
    at_ = after;
    return true;
  }
  bool quoted(std::string *out) {
    blanks();
    if (at_ >= text_.size() || text_[at_] != '\'') return fail("a text in quotes");
    for (size_t i = at_ + 1; i < text_.size(); ++i) {
      if (text_[i] != '\'') {
        *out += text_[i];
        continue;
      }
      if (i + 1 < text_.size() && text_[i + 1] == '\'') {
        *out += '\'';
        ++i;
        continue;
      }
      at_ = i + 1;
      return true;
    }
    return fail("a text whose quote is closed");
  }
  /* "(" then either a path test or alternatives, then ")". */
  bool alternative(int depth) {
    if (depth > max_depth) return fail("less nesting");
    if (!take('(')) return fail("'('");
    if (take_word("_path_")) {
      if (!take('?')) return fail("'?'");
      std::string path;
      if (!quoted(&path)) return false;
      paths_->push_back(std::move(path));
    } else {
      do {
        if (!alternative(depth + 1)) return false;
      } while (take('|'));
    }
    if (!take(')')) return fail(depth == 0 ? "')' or '|'" : "')' or '|'");
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;
  size_t error_at_ = 0;
  std::string expected_;
  std::vector<std::string> *paths_ = nullptr;
};

struct expression_table {
  std::deque<std::unique_ptr<path_expression>> expressions;
};
const char table_key = 0;

}  // namespace

bool parse_path_expression(std::string_view text, std::vector<std::string> *paths,
                           size_t *position, std::string *expected) {
  path_parser parser(text);
  std::vector<std::string> found;
  if (!parser.parse(&found)) {
    *position = parser.position();
    *expected = parser.expected();
    return false;
  }
  *paths = std::move(found);
  return true;
}

vek::status_t compile_path_expression(session &s, std::string_view text, path_expression **out) {
  auto e = std::make_unique<path_expression>();
  size_t position = 0;
  std::string expected;
  if (!parse_path_expression(text, &e->paths, &position, &expected)) {
    s.inserts().set({std::to_string(position), expected});
    return status_path_expression_syntax;
  }
  e->text = std::string(text);
  e->head.text = e->text.data();
  e->head.length = static_cast<int32_t>(e->text.size());
  e->head.reserved = path_expression_tag;
  *out = e.get();
  session_table<expression_table>(s, &table_key).expressions.push_back(std::move(e));
  return vek::status_ok;
}

const path_expression *last_path_expression(session &s) {
  auto &expressions = session_table<expression_table>(s, &table_key).expressions;
  return expressions.empty() ? nullptr : expressions.back().get();
}

}  // namespace hk
