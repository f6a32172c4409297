/*
 * Titles filled in with a BY group.  The input is a title: text without a
 * '{' comes back as it is; filling in is the same whether the group is
 * given once or the result is filled again with no group (every
 * placeholder the group filled is gone, the rest stays); the cut at 512
 * bytes never grows the text, never splits a character of well-formed
 * UTF-8, and drops at most the three bytes of a cut character.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fault.h"
#include "hostkernel/by_titles.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view title) {
  vekfuzz::fault("by title", what, "title", title);
}

const std::vector<hk::named_value> group = {
    {"region", std::string("Nörth")}, {"YEAR", int32_t{2024}}, {"share", 0.125}};

/* Whether text is well-formed UTF-8 as far as lengths go: each lead byte
 * followed by as many continuation bytes as it announces. */
bool utf8_lengths(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view title(reinterpret_cast<const char *>(data), size);
  const std::string filled = hk::fill_by_title(title, group);
  if (title.find('{') == std::string_view::npos && filled != title)
    fault("a title without a placeholder changed", title);
  if (hk::fill_by_title(filled, {}) != filled) fault("filling with no group changed the text", title);
  for (bool utf8 : {true, false}) {
    const size_t kept = hk::character_prefix(filled, 512, utf8);
    if (kept > 512 || kept > filled.size()) fault("the cut is longer than its limit", title);
    if (filled.size() <= 512 && kept != filled.size()) fault("a short text was cut", title);
    if (utf8 && utf8_lengths(filled) && kept < filled.size() &&
        (static_cast<unsigned char>(filled[kept]) & 0xC0) == 0x80)
      fault("the cut splits a character", title);
    if (utf8 && filled.size() > 512 && kept + 4 < 512) fault("the cut dropped a whole character", title);
  }
  return 0;
}
