#include "script/lib/http_header_check.h"

#include <cstring>
#include <string_view>

namespace vek {

namespace {

constexpr char refused_control[] =
    "HTTP header line refused: it holds a CR, LF or NUL byte";
constexpr char refused_name[] =
    "HTTP header line refused: it does not begin with \"Name:\"";
constexpr char refused_content_type[] =
    "HTTP content type refused: it holds a CR, LF or NUL byte";

bool token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool holds_control(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

const char *header_line_refusal(const char *line, size_t length) {
  std::string_view text(line != nullptr ? line : "", line != nullptr ? length : 0);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  if (text.empty()) return nullptr;
  if (holds_control(text)) return refused_control;
  size_t name = 0;
  while (name < text.size() && token_char(static_cast<unsigned char>(text[name]))) ++name;
  if (name == 0 || name == text.size() || text[name] != ':') return refused_name;
  return nullptr;
}

const char *header_text_refusal(const char *text, size_t length) {
  const std::string_view all(text != nullptr ? text : "", text != nullptr ? length : 0);
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    if (const char *why = header_line_refusal(all.data() + start, end - start)) return why;
    start = end + 1;
  }
  return nullptr;
}

const char *content_type_refusal(const char *text, size_t length) {
  const std::string_view all(text != nullptr ? text : "", text != nullptr ? length : 0);
  return holds_control(all) ? refused_content_type : nullptr;
}

}  // namespace vek
