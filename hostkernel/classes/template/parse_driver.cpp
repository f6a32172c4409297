/*
 * Drives a table-based predictive parse, one statement at a time. A stack holds the symbols still
 * to be read; its top is matched against the lookahead token, expanded through the prediction
 * table, or, for a marker, turned into a method call on the template object. The same stack tells
 * the scanner which tokens would fit, so scanning depends on the parse position. The first failure
 * ends the parse, and its text and place come from the scanner's error.
 */
#include "hostkernel/classes/template/parse_driver.h"

#include <cstdio>

#include "frame/dispatch.h"
#include "host/item.h"
#include "hostkernel/classes/template/template_compile.h"
#include "hostkernel/messages.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

constexpr uint32_t method_reduce = 262;

/* The stack of symbols still to be read, top last. */
class parse_stack : public token_expectation {
 public:
  explicit parse_stack(const grammar_view &g) : g_(g) {}

  bool expects(int32_t t) const override {
    // Walks down from the top as the parse would. Markers read nothing and are passed over, and a
    // nonterminal that can be empty lets the symbol beneath it be considered as well.
    for (auto it = symbols.rbegin(); it != symbols.rend(); ++it) {
      int32_t s = *it;
      if (s < 0) continue;
      if (g_.is_token(s)) return s == t;
      int32_t n = s - g_.first_nonterminal();
      if (g_.first_has(n, t)) return true;
      if (!g_.nullable(n)) return false;
    }
    return false;
  }

  /* The tokens the parser can take next, by name. */
  std::string expected_text() const {
    std::vector<int32_t> tokens;
    for (int32_t t = 1; t <= g_.token_count(); ++t)
      if (expects(t)) tokens.push_back(t);
    constexpr size_t shown = 8;
    std::string text;
    for (size_t i = 0; i < tokens.size() && i < shown; ++i) {
      // Three tokens read "a, b or c". With eleven, eight are listed with commas and " or one of 3
      // more" follows.
      if (i > 0) text += i + 1 == tokens.size() ? " or " : ", ";
      text += name_of(tokens[i]);
    }
    if (tokens.size() > shown) text += " or one of " + std::to_string(tokens.size() - shown) + " more";
    return text.empty() ? "nothing" : text;
  }

  std::vector<int16_t> symbols;

 private:
  std::string name_of(int32_t t) const {
    std::string_view name = g_.token_name(t);
    switch (g_.kind(t)) {
      case token_kind_class:
        if (name == "namex") return "a name";
        if (name == "qs") return "a quoted string";
        if (name == "int") return "an integer";
        if (name == "nbr") return "a number";
        if (name == "compound") return "a compound name";
        if (name == "fmt") return "a format";
        if (name == "vliteral") return "an expression";
        if (name == "endjb") return "the end of the source";
        return std::string(name);
      case token_kind_end: return "the end of the source";
      default: return "\"" + std::string(name) + "\"";
    }
  }

  const grammar_view &g_;
};

parse_outcome failure(template_scanner &scanner, vek::status_t status) {
  parse_outcome out;
  out.status = status;
  out.at = scanner.error_location();
  out.message = scanner.error();
  return out;
}

std::string status_message(vek::status_t status) {
  std::vector<std::string> inserts = session::current().inserts().take_for(status);
  std::string text = status_text(status, inserts);
  constexpr std::string_view prefix = "ERROR: ";
  // The caller puts its own words in front of this text, so a leading "ERROR: " is cut off. A
  // status without any text is shown as its hexadecimal code.
  if (text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
  if (text.empty()) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<uint32_t>(status));
    text = std::string("status ") + code;
  }
  return text;
}

}  // namespace

parse_outcome parse_source(const grammar_view &grammar, template_scanner &scanner, void *object,
                           std::vector<uint32_t> *production_counts) {
  parse_outcome outcome;
  vek::parse_context context{};
  context.scanner = &scanner;
  parse_stack stack(grammar);
  std::vector<int16_t> record;
  // The vector is only ever enlarged and existing counts are kept, so several sources can be added
  // up in one vector.
  if (production_counts != nullptr && production_counts->size() < static_cast<size_t>(grammar.production_count()))
    production_counts->resize(static_cast<size_t>(grammar.production_count()), 0);
  const int16_t start = static_cast<int16_t>(grammar.first_nonterminal());

  while (scanner.start_statement()) {
    // start_statement has already skipped blanks and comments, so only real text after END gets
    // here.
    if (scanner.ended()) {
      scanner.fail(scanner.location_of(scanner.position()), "text follows END");
      return failure(scanner, status_template_source);
    }
    stack.symbols.assign(1, start);
    bool have_token = false;
    while (!stack.symbols.empty()) {
      // A token stays current through expansions and markers until it is matched. An action can
      // request a rescan, and the text is then judged against the stack as it stands after that
      // marker.
      if (!have_token || scanner.rescan_pending()) {
        if (!scanner.scan(stack)) return failure(scanner, status_template_source);
        have_token = true;
      }
      int16_t symbol = stack.symbols.back();
      const vek::scan_token &token = scanner.token();
      if (symbol < 0) {
        stack.symbols.pop_back();
        int32_t m = -symbol;
        int16_t action = grammar.marker_action(m);
        if (action == 0) continue;
        std::span<const int16_t> values = grammar.marker_values(m);
        // The record is the action, the number of values and the values: action 12 with 5 and 9
        // becomes {12, 2, 5, 9}. The next marker with an action overwrites it, so the pointer is
        // good only for this call.
        record.assign({action, static_cast<int16_t>(values.size())});
        record.insert(record.end(), values.begin(), values.end());
        vek::host_arg_item items[3] = {
            vek::item_pointer(0, &context),
            vek::item_pointer(0, const_cast<vek::scan_token *>(&token)),
            vek::item_pointer(0, record.data()),
        };
        vek::status_t status =
            vek::kernel_call_method(object, vek::object_class(object), method_reduce, 3, items);
        // An error already recorded in the scanner is reported first, because it is more specific
        // than the returned status. Only the last of these three cases passes the method's own
        // status on.
        if (scanner.failed()) return failure(scanner, status_template_source);
        if (context.error != 0) {
          scanner.fail(scanner.token_location(), "the expression is not a valid WHERE expression");
          return failure(scanner, status_template_source);
        }
        if (vek::status_failed(status)) {
          scanner.fail(scanner.token_location(),
                       "at " + scanner.describe_token() + ": " + status_message(status));
          return failure(scanner, status);
        }
        continue;
      }
      if (grammar.is_token(symbol)) {
        // Leaving the loop before the pop keeps the unmatched symbol on the stack. That is how the
        // code below detects the error and can name the expected tokens.
        if (token.token_class != symbol) break;
        stack.symbols.pop_back();
        have_token = false;
        continue;
      }
      int32_t production = grammar.predict(symbol - grammar.first_nonterminal(), token.token_class);
      if (production < 0) break;
      stack.symbols.pop_back();
      if (production_counts != nullptr) ++(*production_counts)[static_cast<size_t>(production)];
      std::span<const int16_t> right = grammar.right_side(production);
      // The last stored symbol ends up on top and is read first. An empty right side simply
      // removes the nonterminal.
      stack.symbols.insert(stack.symbols.end(), right.begin(), right.end());
    }
    if (!stack.symbols.empty()) {
      scanner.fail(scanner.token_location(),
                   "found " + scanner.describe_token() + " where " + stack.expected_text() +
                       " is expected");
      return failure(scanner, status_template_source);
    }
    ++outcome.statements;
  }
  // start_statement returns false both at the end of the source and on an unclosed comment; the
  // recorded error tells them apart.
  if (scanner.failed()) return failure(scanner, status_template_source);
  return outcome;
}

}  // namespace hk
