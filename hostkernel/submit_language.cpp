/*
 * Splits a submitted line at its semicolons and runs each piece as a macro assignment before
 * looking at the next. Failures carry a status with the line number and the offending text, copied
 * into strings so that the outcome does not depend on the line's memory.
 */
#include "hostkernel/submit_language.h"

#include "hostkernel/macros.h"
#include "hostkernel/services/statuses.h"

namespace hk {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// keyword must be given in upper case, as just s is folded. A blank or the end must follow it, so
// "%LETX" and "%LET=1" do not match.
bool starts_with_keyword(std::string_view s, std::string_view keyword) {
  if (s.size() < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    char c = s[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != keyword[i]) return false;
  }
  return s.size() == keyword.size() || blank(s[keyword.size()]);
}

line_outcome failure(vek::status_t status, int32_t line_number, std::string_view text) {
  return {status, {std::to_string(line_number), std::string(text)}};
}

/* One statement, its semicolon already taken off. */
line_outcome run_statement(std::string_view statement, int32_t line_number, macro_table &macros) {
  statement = trimmed(statement);
  if (statement.empty()) return {};
  if (!starts_with_keyword(statement, "%LET"))
    return failure(status_submit_not_statement, line_number, statement);
  std::string_view rest = statement.substr(4);
  // The first equals sign splits the statement, so "%let a=b=c" gives a the value "b=c".
  size_t equals = rest.find('=');
  if (equals == std::string_view::npos)
    return failure(status_submit_bad_let, line_number, statement);
  std::string_view name = trimmed(rest.substr(0, equals));
  std::string_view value = trimmed(rest.substr(equals + 1));
  if (!macro_table::valid_name(name)) return failure(status_submit_bad_name, line_number, name);

  // The lock covers just the table call; its result is turned into a status after the unlock.
  macros.lock();
  int32_t result = macros.set_text(name, value);
  macros.unlock();
  if (result == macro_set_read_only) return failure(status_submit_read_only, line_number, name);
  if (result == macro_no_memory) return {vek::status_out_of_memory, {}};
  if (result != macro_ok) return failure(status_submit_bad_name, line_number, name);
  return {};
}

}  // namespace

line_outcome run_submitted_line(std::string_view line, int32_t line_number, macro_table &macros) {
  for (;;) {
    // Quotes have no meaning here: a semicolon inside them ends the statement too. Statements run
    // before a failure keep their effect, so "%let a=1; x; %let b=2;" sets a and never reaches b.
    size_t semicolon = line.find(';');
    if (semicolon == std::string_view::npos) break;
    line_outcome outcome = run_statement(line.substr(0, semicolon), line_number, macros);
    if (vek::status_failed(outcome.status)) return outcome;
    line.remove_prefix(semicolon + 1);
  }
  // Text after the last semicolon is never run; it only decides which failure is reported.
  std::string_view rest = trimmed(line);
  if (rest.empty()) return {};
  if (!starts_with_keyword(rest, "%LET"))
    return failure(status_submit_not_statement, line_number, rest);
  return failure(status_submit_no_semicolon, line_number, rest);
}

}  // namespace hk
