/*
 * Event-file lines.  The input is an event file: each of its lines is read
 * by the fast reader of the common form, by the full JSON reader, by
 * parse_event_line, and by the checks that keep nothing.  Whatever the
 * fast reader accepts, the full reader accepts as the same line (of the
 * same kind, with the same fields that kind carries);
 * parse_event_line gives the full reader's answer; each check answers as
 * its reader does; a refusal always says why.  The readers keep their
 * events for the whole file, so each line is read over what the lines
 * before it left there, as the file reader does.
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

bool same_named_values(const std::vector<hk::named_value> &a, const std::vector<hk::named_value> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || !same_value(a[i].value, b[i].value)) return false;
  return true;
}

/* Two lines are the same when they are of one kind and agree on what that
 * kind carries; the other fields are not read for it. */
bool same_event(const hk::output_event &a, const hk::output_event &b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case hk::line_kind::event:
      return a.name == b.name && a.style == b.style && same_settings(a.vars, b.vars) &&
             same_settings(a.options, b.options);
    case hk::line_kind::merge_options:
    case hk::line_kind::by_variables:
      return same_named_values(a.values, b.values);
    case hk::line_kind::push_stream:
    case hk::line_kind::detach_stream:
      return a.stream_kind == b.stream_kind;
    case hk::line_kind::event_object:
      return a.name == b.name && a.ask == b.ask;
    case hk::line_kind::ask:
      return a.ask == b.ask;
  }
  return false;
}

/* What each reader keeps from line to line. */
struct readers {
  hk::output_event simple;   /* the fast reader's */
  hk::output_event either;   /* parse_event_line's */
  hk::output_event scratch;  /* check_event_line's */
};

void check_line(std::string_view line, readers *r) {
  hk::output_event full;
  std::string full_error;
  const bool full_ok = hk::parse_event_line_fully(line, &full, &full_error);
  if (!full_ok && full_error.empty()) fault("the full reader refused the line without a message", line);

  const bool simple_ok = hk::parse_simple_event_line(line, &r->simple);
  if (simple_ok) {
    if (!full_ok) fault("the fast reader accepted a line that the full reader refuses", line);
    if (!same_event(r->simple, full)) fault("the fast and the full reader read different lines", line);
  }
  if (hk::check_simple_event_line(line) != simple_ok)
    fault("the check of the common form and its reader disagree", line);

  std::string error;
  const bool ok = hk::parse_event_line(line, &r->either, &error);
  if (ok != full_ok) fault("parse_event_line and the full reader disagree", line);
  if (ok && !same_event(r->either, full)) fault("parse_event_line read another line", line);
  if (!ok && error != full_error) fault("parse_event_line refused with another message", line);

  std::string check_error;
  const bool checked = hk::check_event_line(line, &r->scratch, &check_error);
  if (checked != full_ok) fault("check_event_line and the full reader disagree", line);
  if (!checked && check_error != full_error) fault("check_event_line refused with another message", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view rest(reinterpret_cast<const char *>(data), size);
  readers r;
  for (;;) {
    const size_t newline = rest.find('\n');
    check_line(rest.substr(0, newline), &r);
    if (newline == std::string_view::npos) break;
    rest.remove_prefix(newline + 1);
  }
  return 0;
}
