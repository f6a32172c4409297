/*
 * TEMPLATE.STYLE: a style object, a list of (name, value) entries with an
 * optional parent style.
 *
 * Method 175 (find): item 0 the key (a host string, 66, or a text, 20),
 * item 1 the answer.  A found entry answers a list (28) with one text
 * item, or the text itself into an answer of any other type; the key
 * "^P_S_T^" answers the parent as an object item.  A key the style does
 * not hold (or "^P_S_T^" without a parent) is 0x80008026.  Names are
 * matched without regard to case.  Method 4 ends the style.  Method 1825
 * reads overrides from a template compiler's scanner (style_overrides.h):
 * item 0 the scanner (17), item 1 the closing bracket (a one-character
 * text); a source that does not read gives status_style_override with the
 * scanner holding the error.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_STYLE_CLASS_H
#define VEK_HOSTKERNEL_CLASSES_STYLE_CLASS_H

#include <string_view>

#include "host/status.h"
#include "hostkernel/store_values.h"

namespace hk {

class session;

constexpr uint32_t method_read_overrides = 1825;
constexpr vek::status_t status_style_override = vek::status_code(0x8000A205u);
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
