/*
 * Event-file lines.  The input is an event file: each of its lines is read
 * by the fast reader of the common form, by the full JSON reader, and by
 * parse_event_line.  Whatever the fast reader accepts, the full reader
 * accepts as the same event; parse_event_line gives the full reader's
 * answer; a refusal always says why.  The fast reader keeps one event for
 * the whole file, so each line is read over what the lines before it left
 * there, as the file reader does.
 */
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/fault.h"
#include "hostkernel/event_file.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view line) {
  vekfuzz::fault("event line", what, "line", line);
}

/* Values compare exactly: doubles by their bits. */
bool same_value(const hk::event_value &a, const hk::event_value &b) {
  if (a.index() != b.index()) return false;
  if (const double *x = std::get_if<double>(&a))
    return std::bit_cast<uint64_t>(*x) == std::bit_cast<uint64_t>(std::get<double>(b));
  return a == b;
}

bool same_settings(const std::vector<hk::event_setting> &a, const std::vector<hk::event_setting> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].slot != b[i].slot || !same_value(a[i].value, b[i].value)) return false;
  return true;
}

bool same_event(const hk::output_event &a, const hk::output_event &b) {
  return a.name == b.name && a.style == b.style && same_settings(a.vars, b.vars) &&
         same_settings(a.options, b.options);
}

void check_line(std::string_view line, hk::output_event *reused) {
  hk::output_event full;
  std::string full_error;
  const bool full_ok = hk::parse_event_line_fully(line, &full, &full_error);
  if (!full_ok && full_error.empty()) fault("the full reader refused the line without a message", line);

  if (hk::parse_simple_event_line(line, reused)) {
    if (!full_ok) fault("the fast reader accepted a line that the full reader refuses", line);
    if (!same_event(*reused, full)) fault("the fast and the full reader read different events", line);
  }

  hk::output_event either;
  std::string error;
  const bool ok = hk::parse_event_line(line, &either, &error);
  if (ok != full_ok) fault("parse_event_line and the full reader disagree", line);
  if (ok && !same_event(either, full)) fault("parse_event_line read another event", line);
  if (!ok && error != full_error) fault("parse_event_line refused with another message", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view rest(reinterpret_cast<const char *>(data), size);
  hk::output_event reused;
  for (;;) {
    const size_t newline = rest.find('\n');
    check_line(rest.substr(0, newline), &reused);
    if (newline == std::string_view::npos) break;
    rest.remove_prefix(newline + 1);
  }
  return 0;
}
