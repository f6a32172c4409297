/*
 * Style overrides in a template's source: after "[" or "{", pairs
 * name=value up to the closing bracket, each pair optionally followed by
 * "," or ";".  A name is letters, digits and "_"; a value is a quoted text
 * (kept without its quotes), a number with an optional unit (10pt, 1.5in,
 * 50%) or a name.  TEMPLATE.STYLE's method 1825 reads them from the
 * template compiler's scanner into the style.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_STYLE_OVERRIDES_H
#define VEK_HOSTKERNEL_CLASSES_STYLE_OVERRIDES_H

#include <string>
#include <string_view>

#include "hostkernel/store_values.h"

namespace hk {

class template_scanner;

/* Reads the overrides after the scanner's current token up to and with
 * close; false with the scanner's error set when they do not read. */
bool read_style_overrides(template_scanner &scanner, char close, style_entries *entries);

}  // namespace hk

#endif
