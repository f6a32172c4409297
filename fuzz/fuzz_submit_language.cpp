/*
 * The language of submitted code.  The input is submitted code, run line
 * by line against one macro table that holds a read-only variable.  A line
 * either runs, and then every %LET of it can be read back (the last one of
 * a name winning), or fails with a status of the language whose inserts
 * name the line; the read-only variable never changes.
 */
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "hostkernel/macros.h"
#include "hostkernel/services/statuses.h"
#include "hostkernel/submit_language.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view line) {
  vekfuzz::fault("submit language", what, "line", line);
}

std::string_view trimmed(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string upper(std::string_view s) {
  std::string u(s);
  for (char &c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

/* What a line that ran set: name (upper case) -> value, read from the
 * statements before each semicolon. */
std::map<std::string, std::string> assignments(std::string_view line) {
  std::map<std::string, std::string> set;
  for (size_t semicolon; (semicolon = line.find(';')) != std::string_view::npos;
       line.remove_prefix(semicolon + 1)) {
    std::string_view statement = trimmed(line.substr(0, semicolon));
    if (statement.size() < 4 || upper(statement.substr(0, 4)) != "%LET") continue;
    std::string_view rest = statement.substr(4);
    const size_t equals = rest.find('=');
    set[upper(trimmed(rest.substr(0, equals)))] = std::string(trimmed(rest.substr(equals + 1)));
  }
  return set;
}

bool is_language_status(vek::status_t s) {
  return s == hk::status_submit_not_statement || s == hk::status_submit_no_semicolon ||
         s == hk::status_submit_bad_name || s == hk::status_submit_bad_let ||
         s == hk::status_submit_read_only;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 65536) return 0;
  std::string_view code(reinterpret_cast<const char *>(data), size);
  hk::macro_table macros;
  macros.define_read_only("SYSFIXED", "fixed");
  int32_t number = 0;
  for (;;) {
    const size_t newline = code.find('\n');
    const std::string_view line = code.substr(0, newline);
    ++number;
    const hk::line_outcome outcome = hk::run_submitted_line(line, number, macros);
    if (!vek::status_failed(outcome.status)) {
      if (!outcome.inserts.empty()) fault("a line that ran has inserts", line);
      for (const auto &[name, value] : assignments(line)) {
        std::string text;
        if (macros.get_text(name, &text) != hk::macro_ok || text != value)
          fault("a %LET of a line that ran cannot be read back", line);
      }
    } else if (is_language_status(outcome.status)) {
      if (outcome.inserts.size() != 2 || outcome.inserts[0] != std::to_string(number))
        fault("a failed line does not name its line", line);
    } else if (outcome.status != vek::status_out_of_memory) {
      fault("a line failed with a status of no statement", line);
    }
    std::string fixed;
    if (macros.get_text("SYSFIXED", &fixed) != hk::macro_ok || fixed != "fixed")
      fault("the read-only variable changed", line);
    if (newline == std::string_view::npos) break;
    code.remove_prefix(newline + 1);
  }
  return 0;
}
