/*
 * Holds the fixed list of formats and informats and answers lookups into it. A caller turns a name
 * and direction into a definition with find, may pass that definition around as a handle, and
 * settles a requested width and decimals against its limits before calling its routine. Handles
 * and padded names both rest on a definition's position in the table, so the pointers passed in
 * must come from this table. The table is constant, and the padded names are built once, on first
 * use.
 */
#include "hostkernel/formats/format_table.h"

#include <array>
#include <cstring>
#include <iterator>

#include "hostkernel/formats/renderers.h"

namespace hk::formats {

namespace {

// Lets a row leave out its decimals, which then have the range 0 to 0; the literal zeros fill the
// two members of format_limits that the rows do not set.
constexpr vek::format_limits limits(int16_t min_w, int16_t max_w, int16_t default_w,
                                    int16_t min_d = 0, int16_t max_d = 0, int16_t default_d = 0) {
  return {min_w, max_w, default_w, 0, min_d, max_d, default_d, 0};
}

constexpr direction F = direction::format;
constexpr direction I = direction::informat;
constexpr value_kind N = value_kind::numeric;
constexpr value_kind C = value_kind::character;

/* Character formats take width 0 as the text's own length. */
constexpr int16_t text_max = 32767;

// Each row sets exactly one of the four routine pointers, the one that fits its direction and
// kind, so a caller must check both before calling. A name may occur once as a format and once as
// an informat. A row's position is its handle, so inserting or moving rows changes the handles of
// those behind it.
const definition table[] = {
    /* numeric formats */
    {"", F, N, limits(1, 32, 12, 0, 31, 0), render_plain, nullptr, nullptr, nullptr},
    {"F", F, N, limits(1, 32, 12, 0, 31, 0), render_plain, nullptr, nullptr, nullptr},
    {"BEST", F, N, limits(1, 32, 12), render_best, nullptr, nullptr, nullptr},
    {"COMMA", F, N, limits(1, 32, 6, 0, 31, 0), render_comma, nullptr, nullptr, nullptr},
    {"DOLLAR", F, N, limits(2, 32, 6, 0, 31, 0), render_dollar, nullptr, nullptr, nullptr},
    {"E", F, N, limits(7, 32, 12), render_e, nullptr, nullptr, nullptr},
    {"PERCENT", F, N, limits(4, 32, 6, 0, 31, 0), render_percent, nullptr, nullptr, nullptr},
    {"Z", F, N, limits(1, 32, 1, 0, 31, 0), render_z, nullptr, nullptr, nullptr},
    {"HEX", F, N, limits(1, 16, 8), render_hex, nullptr, nullptr, nullptr},
    {"DATE", F, N, limits(5, 11, 7), render_date, nullptr, nullptr, nullptr},
    {"DATETIME", F, N, limits(7, 40, 16, 0, 39, 0), render_datetime, nullptr, nullptr, nullptr},
    {"TIME", F, N, limits(2, 20, 8, 0, 19, 0), render_time, nullptr, nullptr, nullptr},
    {"YYMMDD", F, N, limits(2, 10, 8), render_yymmdd, nullptr, nullptr, nullptr},
    {"MMDDYY", F, N, limits(2, 10, 8), render_mmddyy, nullptr, nullptr, nullptr},
    {"DDMMYY", F, N, limits(2, 10, 8), render_ddmmyy, nullptr, nullptr, nullptr},
    /* character formats */
    {"$", F, C, limits(1, text_max, 0), nullptr, render_text_plain, nullptr, nullptr},
    {"$CHAR", F, C, limits(1, text_max, 0), nullptr, render_text_plain, nullptr, nullptr},
    {"$UPCASE", F, C, limits(1, text_max, 0), nullptr, render_text_upcase, nullptr, nullptr},
    {"$QUOTE", F, C, limits(2, text_max, 0), nullptr, render_text_quote, nullptr, nullptr},
    {"$HEX", F, C, limits(1, text_max, 0), nullptr, render_text_hex, nullptr, nullptr},
    /* numeric informats */
    {"", I, N, limits(1, 32, 12, 0, 31, 0), nullptr, nullptr, read_plain, nullptr},
    {"F", I, N, limits(1, 32, 12, 0, 31, 0), nullptr, nullptr, read_plain, nullptr},
    {"BEST", I, N, limits(1, 32, 12, 0, 31, 0), nullptr, nullptr, read_plain, nullptr},
    {"E", I, N, limits(1, 32, 12, 0, 31, 0), nullptr, nullptr, read_plain, nullptr},
    {"COMMA", I, N, limits(1, 32, 1, 0, 31, 0), nullptr, nullptr, read_comma, nullptr},
    {"DOLLAR", I, N, limits(1, 32, 1, 0, 31, 0), nullptr, nullptr, read_comma, nullptr},
    {"PERCENT", I, N, limits(1, 32, 6, 0, 31, 0), nullptr, nullptr, read_percent, nullptr},
    {"HEX", I, N, limits(1, 16, 8), nullptr, nullptr, read_hex, nullptr},
    {"DATE", I, N, limits(5, 32, 7), nullptr, nullptr, read_date, nullptr},
    {"DATETIME", I, N, limits(13, 40, 18), nullptr, nullptr, read_datetime, nullptr},
    {"TIME", I, N, limits(1, 32, 8), nullptr, nullptr, read_time, nullptr},
    {"YYMMDD", I, N, limits(6, 32, 6), nullptr, nullptr, read_yymmdd, nullptr},
    {"MMDDYY", I, N, limits(6, 32, 6), nullptr, nullptr, read_mmddyy, nullptr},
    {"DDMMYY", I, N, limits(6, 32, 6), nullptr, nullptr, read_ddmmyy, nullptr},
    {"ANYDTDTE", I, N, limits(5, 32, 9), nullptr, nullptr, read_any_date, nullptr},
    {"ANYDTDTM", I, N, limits(1, 40, 19), nullptr, nullptr, read_any_datetime, nullptr},
    /* character informats */
    {"$", I, C, limits(1, text_max, 8), nullptr, nullptr, nullptr, read_text_plain},
    {"$CHAR", I, C, limits(1, text_max, 8), nullptr, nullptr, nullptr, read_text_char},
    {"$UPCASE", I, C, limits(1, text_max, 8), nullptr, nullptr, nullptr, read_text_upcase},
    {"$QUOTE", I, C, limits(1, text_max, 8), nullptr, nullptr, nullptr, read_text_quote},
};

constexpr size_t table_size = std::size(table);
// The base is not zero, so the first row's handle differs from null; BEST as a format, at index 2,
// has the handle 0x464D0002.
constexpr uintptr_t handle_base = 0x464D0000;  /* a handle is base + index */

// The local static is filled on the first call, and C++ guards that step when threads race. The
// arrays hold blanks up to the field size and no terminating NUL, so they must be read by size.
const auto &padded_names() {
  static const auto names = [] {
    std::array<std::array<char, vek::format_name_field_size>, table_size> all{};
    for (size_t i = 0; i < table_size; ++i) {
      all[i].fill(' ');
      // A name must not be longer than the field, or this copy would run past its array.
      std::memcpy(all[i].data(), table[i].name, std::strlen(table[i].name));
    }
    return all;
  }();
  return names;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Folds just the asked text, so table names must be stored in upper case. The NUL test comes first
// and stops the scan at the end of a shorter name; the last test refuses a mere prefix, as with
// DATE asked against DATETIME, where name[4] is T.
bool same_name(const char *name, std::string_view asked) {
  size_t i = 0;
  for (; i < asked.size(); ++i)
    if (name[i] == '\0' || name[i] != upper(asked[i])) return false;
  return name[i] == '\0';
}

}  // namespace

const definition *find(std::string_view name, direction dir) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // Table names are shorter than the field, so a longer text cannot match.
  if (name.size() >= vek::format_name_field_size) return nullptr;
  for (const definition &d : table)
    if (d.dir == dir && same_name(d.name, name)) return &d;
  return nullptr;
}

void *handle_of(const definition *d) {
  return reinterpret_cast<void *>(handle_base + static_cast<uintptr_t>(d - table));
}

const definition *from_handle(const void *handle) {
  auto word = reinterpret_cast<uintptr_t>(handle);
  // The lower bound is tested first because the unsigned subtraction would wrap for a smaller
  // word. Null and foreign words thus give null instead of an address outside the table.
  if (word < handle_base || word - handle_base >= table_size) return nullptr;
  return &table[word - handle_base];
}

const char *padded_name(const definition *d) {
  return padded_names()[static_cast<size_t>(d - table)].data();
}

// Zero and negative widths take the default unclamped, which lets the character formats keep their
// default of 0, below their minimum of 1. Positive widths are clamped: for the DATE format 3
// becomes 5 and 50 becomes 11.
int settle_width(const definition &d, int64_t width) {
  if (width <= 0) return d.limits.default_width;
  if (width > d.limits.max_width) width = d.limits.max_width;
  if (width < d.limits.min_width) width = d.limits.min_width;
  return static_cast<int>(width);
}

// Clamping happens in 64 bits, before the cast, so a huge request cannot wrap. F turns 40 into 31,
// and BEST as a format turns any request into 0.
int settle_decimals(const definition &d, int64_t decimals) {
  if (decimals > d.limits.max_decimals) decimals = d.limits.max_decimals;
  if (decimals < d.limits.min_decimals) decimals = d.limits.min_decimals;
  return static_cast<int>(decimals);
}

}  // namespace hk::formats
