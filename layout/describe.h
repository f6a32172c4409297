/*
 * Cutting a text for a description item at a character boundary.
 */
#ifndef VEK_LAYOUT_DESCRIBE_H
#define VEK_LAYOUT_DESCRIBE_H

#include <string_view>

namespace vek {

/* The longest start of text that is at most limit bytes and does not end
 * inside a UTF-8 character. */
std::string_view cut_at_character(std::string_view text, size_t limit);

}  // namespace vek

#endif
