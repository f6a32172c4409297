/*
 * Header lines of the HTTP extension.  The input is one line: the request
 * check accepts exactly the lines a plain checker in this target accepts
 * (a name of token characters, a colon, no CR, LF or NUL), and what it
 * accepts stays one line when made into curl's form; a status line gives
 * a code of three digits and a reason that lies inside the line; response
 * bytes read as UTF-16 come back as the same bytes (UTF-8) or are one
 * Latin-1 character a byte.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "hostkernel/services/http/header_lines.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view line) {
  vekfuzz::fault("http header", what, "line", line);
}

bool plain_request_header(std::string_view line) {
  const std::string_view token_punctuation = "!#$%&'*+-.^_`|~";
  size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && token_punctuation.find(static_cast<char>(c)) == std::string_view::npos)
      return false;
  }
  for (char c : line)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view line(reinterpret_cast<const char *>(data), size);

  bool accepted = hk::is_request_header(line);
  if (accepted != plain_request_header(line))
    fault(accepted ? "a line with a bad name or a line end was accepted" : "a good line was refused",
          line);
  if (accepted) {
    std::string sent = hk::curl_header_line(line);
    if (sent.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      fault("the line sent holds a line end", line);
    size_t colon = line.find(':');
    if (sent.compare(0, colon, line.substr(0, colon)) != 0) fault("the name changed", line);
    if (sent != line && sent != std::string(line.substr(0, colon)) + ";")
      fault("the line sent is neither the line nor an empty value", line);
  }

  int code = -1;
  std::string reason;
  if (hk::parse_status_line(line, &code, &reason)) {
    if (line.substr(0, 5) != "HTTP/") fault("a status line without HTTP/", line);
    if (code < 0 || code > 999) fault("a code of more than three digits", line);
    if (!reason.empty() && line.find(reason) == std::string_view::npos)
      fault("the reason is not part of the line", line);
    if (!reason.empty() && (reason.front() == ' ' || reason.back() == ' '))
      fault("the reason keeps blanks at its ends", line);
  }

  std::u16string text = hk::header_to_utf16(line);
  std::string back;
  if (!hk::utf16_to_utf8(text, &back)) fault("the UTF-16 of a header does not convert back", line);
  if (back != line) {
    if (text.size() != line.size()) fault("a Latin-1 reading that is not one unit a byte", line);
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] != static_cast<unsigned char>(line[i])) fault("a Latin-1 unit that is not its byte", line);
  }

  std::string_view bare = hk::without_line_end(line);
  if (line.substr(0, bare.size()) != bare || line.size() - bare.size() > 2)
    fault("the line without its end is not a prefix", line);
  return 0;
}
