/*
 * Builds JSON string literals and checks UTF-8 one character at a time. The writer asks the
 * checker only about bytes of 0x80 and up, and moves on by the length returned.
 */
#include "hostkernel/classes/layout_output/json_text.h"

#include <cstdio>

namespace hk {

size_t utf8_character_length(std::string_view text, size_t at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char c = byte(at);
  size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || at + n > text.size()) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  // The mask drops the length bits of the lead byte: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
  uint32_t cp = n == 1 ? c : c & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (byte(at + i) & 0x3F);
  // Least code point per length; C0 80 decodes to 0, below 0x80, and is refused.
  static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

void append_json_string(std::string &out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (size_t n = utf8_character_length(text, i)) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      // Skipping one byte lets decoding resume at the next.
      out += "\\ufffd";
      ++i;
    }
  }
  out += '"';
}

}  // namespace hk
