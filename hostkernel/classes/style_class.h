/*
 * TEMPLATE.STYLE: a style object, a list of (name, value) entries with an
 * optional parent style.
 *
 * Method 175 (find): item 0 the key (a host string, 66, or a text, 20),
 * item 1 the answer.  A found entry answers a list (28) with one text
 * item, or the text itself into an answer of any other type; the key
 * "^P_S_T^" answers the parent as an object item.  A key the style does
 * not hold (or "^P_S_T^" without a parent) is 0x80008026.  Names are
 * matched without regard to case.  Method 4 ends the style.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_STYLE_CLASS_H
#define VEK_HOSTKERNEL_CLASSES_STYLE_CLASS_H

#include <string_view>

#include "host/status.h"
#include "hostkernel/store_values.h"

namespace hk {

class session;
struct pool;

/* The key under which a style answers its parent. */
inline constexpr std::string_view style_parent_key = "^P_S_T^";

void define_style(session &s);

/* A new style object in a pool (null: the session's default pool). */
vek::status_t make_style(session &s, pool *p, void *parent, const style_entries &entries,
                         void **out);
/* Adds an entry, or replaces the value of an entry of that name. */
vek::status_t style_set(void *style, std::string_view name, std::string_view value);
/* The entries of a style object, in order; null for any other object. */
const style_entries *style_entries_of(void *object);

}  // namespace hk

#endif
