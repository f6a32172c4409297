#include "script/lib/http_range.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace vek {

namespace {

std::string_view trim_blanks(std::string_view item) {
  while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
  while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
  return item;
}

/* A number of one or more decimal digits that fits 64 bits. */
bool parse_offset(std::string_view digits, uint64_t *value) {
  if (digits.empty()) return false;
  uint64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    const uint64_t d = static_cast<uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  *value = v;
  return true;
}

bool parse_item(std::string_view item, http_byte_range *range) {
  const size_t dash = item.find('-');
  if (dash == std::string_view::npos) return false;
  if (dash == 0) {
    range->kind = http_range_last;
    return parse_offset(item.substr(1), &range->second);
  }
  if (dash == item.size() - 1) {
    range->kind = http_range_from;
    return parse_offset(item.substr(0, dash), &range->first);
  }
  range->kind = http_range_between;
  return parse_offset(item.substr(0, dash), &range->first) &&
         parse_offset(item.substr(dash + 1), &range->second);
}

}  // namespace

range_parse_result parse_range_list(const char *text, size_t length,
                                    http_byte_range (&ranges)[http_max_ranges], int *count) {
  std::memset(static_cast<void *>(ranges), 0, sizeof ranges);
  *count = 0;
  const std::string_view all(text != nullptr ? text : "", text != nullptr ? length : 0);
  size_t start = 0;
  while (start <= all.size()) {
    size_t comma = all.find(',', start);
    if (comma == std::string_view::npos) comma = all.size();
    const std::string_view raw = all.substr(start, comma - start);
    start = comma + 1;
    if (raw.empty()) continue;
    if (*count == http_max_ranges) return range_parse_result::too_many;
    const std::string_view item = trim_blanks(raw);
    http_byte_range next{};
    if (item.empty() || !parse_item(item, &next)) return range_parse_result::malformed;
    ranges[*count] = next;
    if (*count > 0) ranges[*count - 1].next = &ranges[*count];
    ++*count;
  }
  if (*count == 0) *count = 1;
  return range_parse_result::ok;
}

}  // namespace vek
