/*
 * Looking a key up in a style object, and through its parents.
 */
#ifndef VEK_LAYOUT_STYLE_LOOKUP_H
#define VEK_LAYOUT_STYLE_LOOKUP_H

#include "host/item.h"

namespace vek {

/* The value of key (a host string) in style: the first item of the answer
 * list, or the answer itself when it is no list.  With follow_parents a
 * key the style lacks is looked for in its parent ("^P_S_T^"), and so on
 * up; a style met before ends the walk.  Not found, a failure or an
 * empty answer list: an all-zero item. */
host_arg_item style_value_lookup(void *style, void *key, bool follow_parents);

}  // namespace vek

#endif
