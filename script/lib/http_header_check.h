/*
 * What a request may send as header text.  A header line is "Name: value":
 * a name of token characters, a colon, and a value without CR, LF or NUL.
 * One CR at the end of a line is dropped and an empty line is skipped, as
 * the extension does with them.  A content type is a value of its own.
 * Anything else would let a script's text add lines to the request.
 */
#ifndef VEK_SCRIPT_LIB_HTTP_HEADER_CHECK_H
#define VEK_SCRIPT_LIB_HTTP_HEADER_CHECK_H

#include <cstddef>

namespace vek {

/* Null when the line may be sent, else the reason it is refused. */
const char *header_line_refusal(const char *line, size_t length);

/* Null when every line of the text (split at line feeds) may be sent. */
const char *header_text_refusal(const char *text, size_t length);

/* Null when the content type may be sent. */
const char *content_type_refusal(const char *text, size_t length);

}  // namespace vek

#endif
