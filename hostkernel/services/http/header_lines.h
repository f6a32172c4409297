/*
 * Header lines of the HTTP extension: the request lines a script gives are
 * checked before anything is sent, response lines are handed to scripts as
 * UTF-16, and the status line gives the status code and the reason.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_HTTP_HEADER_LINES_H
#define VEK_HOSTKERNEL_SERVICES_HTTP_HEADER_LINES_H

#include <string>
#include <string_view>

namespace hk {

/* True for one line "Name: value": a name of token characters, a colon,
 * and no CR, LF or NUL anywhere. */
bool is_request_header(std::string_view line);

/* True for a value that may follow "Content-Type: " (no CR, LF or NUL). */
bool is_header_value(std::string_view value);

/* The line as curl takes it: "Name;" for a line with an empty value, which
 * curl would otherwise drop instead of sending. */
std::string curl_header_line(std::string_view line);

/* Response header bytes as UTF-16: UTF-8 when they are valid UTF-8, else
 * each byte one Latin-1 character. */
std::u16string header_to_utf16(std::string_view bytes);

/* UTF-16 (host order) as UTF-8; false for a lone surrogate. */
bool utf16_to_utf8(std::u16string_view text, std::string *out);

/* A line without its line end (CR LF or LF). */
std::string_view without_line_end(std::string_view line);

/* "HTTP/x.y NNN reason": true with the code and the reason (possibly
 * empty) for a status line. */
bool parse_status_line(std::string_view line, int *code, std::string *reason);

}  // namespace hk

#endif
