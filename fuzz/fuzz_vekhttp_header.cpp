/*
 * The header texts a request may send.  The input's first byte chooses a
 * line, a text of lines or a content type; the rest lies in a block of
 * exactly its bytes, so that a read past either end is caught.  A verdict
 * is the one a plain reader written here gives: a line, one CR at its end
 * left out, is empty or a name of token characters, a colon and a value
 * without CR, LF or NUL; a text is split at line feeds; a content type
 * holds none of CR, LF and NUL.  So nothing accepted can add a line.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "script/lib/http_header_check.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view text) {
  vekfuzz::fault("vekhttp header", what, "text", text);
}

bool token(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool plain_line(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) return true;
  for (char c : line)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i)
    if (!token(static_cast<unsigned char>(line[i]))) return false;
  return true;
}

bool plain_text(const std::string &text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (!plain_line(text.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  const int kind = data[0] % 3;
  const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
  std::unique_ptr<char[]> block(new char[text.empty() ? 1 : text.size()]);
  if (!text.empty()) std::memcpy(block.get(), text.data(), text.size());
  bool accepted, expected;
  if (kind == 0) {
    accepted = vek::header_line_refusal(block.get(), text.size()) == nullptr;
    expected = plain_line(text);
  } else if (kind == 1) {
    accepted = vek::header_text_refusal(block.get(), text.size()) == nullptr;
    expected = plain_text(text);
  } else {
    accepted = vek::content_type_refusal(block.get(), text.size()) == nullptr;
    expected = text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
  }
  if (accepted != expected) fault(accepted ? "a text that can add a line is accepted" : "a good text is refused", text);
  return 0;
}
