/*
 * Replacing characters of a text in place.
 */
#ifndef VEK_LAYOUT_TRANSLATE_CHARS_H
#define VEK_LAYOUT_TRANSLATE_CHARS_H

#include <cstdint>

namespace vek {

/* Every byte of text[0, length) that equals from[i] (the first i below
 * count that matches) becomes to[i]. */
void translate_chars(char *text, int32_t length, const char *to, const char *from, int32_t count);

}  // namespace vek

#endif
