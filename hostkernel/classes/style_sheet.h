/*
 * The stand-in's style sheet: the output-style attributes of each style
 * element.  A style push lays the attributes of its element over the
 * current option list; an element the sheet does not name adds nothing.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_STYLE_SHEET_H
#define VEK_HOSTKERNEL_CLASSES_STYLE_SHEET_H

#include <cstdint>
#include <span>
#include <string_view>

namespace hk {

struct style_attribute {
  int32_t slot;                 /* slot of event_option_codes */
  std::string_view value;       /* a text */
};

/* The attributes of an element, matched without regard to case. */
std::span<const style_attribute> style_element_attributes(std::string_view element);

}  // namespace hk

#endif
