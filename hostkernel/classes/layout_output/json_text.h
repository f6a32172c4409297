/*
 * Writing JSON texts: a string in quotes with what must be escaped
 * escaped, bytes that are not UTF-8 replaced by U+FFFD.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_LAYOUT_OUTPUT_JSON_TEXT_H
#define VEK_HOSTKERNEL_CLASSES_LAYOUT_OUTPUT_JSON_TEXT_H

#include <string>
#include <string_view>

namespace hk {

void append_json_string(std::string &out, std::string_view text);
/* The bytes of a valid UTF-8 character starting text[at], or 0. */
size_t utf8_character_length(std::string_view text, size_t at);

}  // namespace hk

#endif
