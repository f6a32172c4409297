#include "hostkernel/services/xml/xml_escape.h"

#include <cstdint>

namespace hk {

namespace {

/* The length of the UTF-8 character at text[i] that XML 1.0 holds, or 0. */
size_t xml_char_length(std::string_view text, size_t i) {
  auto b = static_cast<uint8_t>(text[i]);
  if (b < 0x80) return 1;
  size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  uint32_t c = b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    auto t = static_cast<uint8_t>(text[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3F);
  }
  bool shortest = (n == 3 && c >= 0x800) || (n == 4 && c >= 0x10000) || n == 2;
  if (!shortest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF)
    return 0;
  return n;
}

template <typename Reference>
bool escape(std::string_view text, bool utf8, std::string *out, Reference reference) {
  out->clear();
  out->reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
    if (b >= 0x80) {
      size_t n = utf8 ? xml_char_length(text, i) : 1;
      if (n == 0) return false;
      out->append(text.substr(i, n));
      i += n;
      continue;
    }
    if (const char *r = reference(static_cast<char>(b)))
      out->append(r);
    else
      out->push_back(static_cast<char>(b));
    ++i;
  }
  return true;
}

const char *common_reference(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '\r': return "&#13;";
    default: return nullptr;
  }
}

}  // namespace

bool xml_escape_attribute(std::string_view text, char quote, bool utf8, std::string *out) {
  return escape(text, utf8, out, [quote](char c) -> const char * {
    if (c == '"' && (quote == '"' || quote == 0)) return "&quot;";
    if (c == '\'' && (quote == '\'' || quote == 0)) return "&apos;";
    if (c == '\t') return "&#9;";
    if (c == '\n') return "&#10;";
    return common_reference(c);
  });
}

bool xml_escape_element(std::string_view text, bool quotes, bool utf8, std::string *out) {
  return escape(text, utf8, out, [quotes](char c) -> const char * {
    if (quotes && c == '"') return "&quot;";
    if (quotes && c == '\'') return "&apos;";
    return common_reference(c);
  });
}

}  // namespace hk
