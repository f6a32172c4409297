#include "hostkernel/formats/spec_parse.h"

#include "host/format.h"

namespace hk::formats {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }
bool name_char(char c) {
  return digit(c) || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/* Digits as a number, held at max_field_size when they say more; false
 * when there are none. */
bool number(std::string_view digits, int *value) {
  if (digits.empty()) return false;
  int v = 0;
  for (char c : digits) {
    v = v * 10 + (c - '0');
    if (v > max_field_size) v = max_field_size;
  }
  *value = v;
  return true;
}

}  // namespace

bool parse_spec(std::string_view text, format_spec *parsed) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  *parsed = format_spec{};
  if (text.empty()) return true;

  size_t i = 0;
  if (text[i] == '$') ++i;
  size_t run_end = i;
  while (run_end < text.size() && name_char(text[run_end])) ++run_end;
  size_t name_end = run_end;
  while (name_end > i && digit(text[name_end - 1])) --name_end;
  /* A name begins with a letter or '_': a run of digits only is a width. */
  if (name_end > i && digit(text[i])) return false;

  if (run_end >= text.size() || text[run_end] != '.') return false;
  std::string_view width = text.substr(name_end, run_end - name_end);
  std::string_view decimals = text.substr(run_end + 1);
  for (char c : decimals)
    if (!digit(c)) return false;
  if (name_end > vek::format_name_field_size) return false;

  parsed->name.assign(text.substr(0, name_end));
  if (!width.empty() && !number(width, &parsed->width)) return false;
  if (!decimals.empty() && !number(decimals, &parsed->decimals)) return false;
  return true;
}

}  // namespace hk::formats
