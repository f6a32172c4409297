/*
 * The tagset object: the instance data of QEL.LUATAGSET.  It begins with
 * the script object of QEL.LUA (the class continues its parent's instance
 * block) and adds what the event dispatch, the style and trigger methods
 * and the stream and file methods share.  A binary record shared with the
 * host kernel, which reads the stored attribute 443 at its offset.
 */
#ifndef VEK_SCRIPT_TAGSET_OBJECT_H
#define VEK_SCRIPT_TAGSET_OBJECT_H

#include <cstddef>
#include <cstdint>

#include "host/item.h"
#include "host/object.h"
#include "host/event_lists.h"
#include "script/script_object.h"

namespace vek {

struct tagset_object {
  script_object script;                   /* the QEL.LUA part */
  void *output_data_object;               /* attribute 443: constructor item 1 */
  void *event_collection;                 /* Collection.List of SCRIPT.EVENT objects */
  void *event_output_object;              /* item 1776 of the last event that carried one */
  host_arg_item *current_event_variables; /* item 0 of the running dispatch, else null */
  uint16_t style_item_count;              /* item 1830 of the running dispatch */
  uint16_t current_event_variable_count;  /* the count of current_event_variables */
  uint32_t dispatch_depth;                /* dispatches running (a trigger nests one) */
  host_arg_item *style_items;
};

static_assert(sizeof(tagset_object) == 208);
static_assert(offsetof(tagset_object, script) == 0);
static_assert(offsetof(tagset_object, output_data_object) == 160);
static_assert(offsetof(tagset_object, event_collection) == 168);
static_assert(offsetof(tagset_object, event_output_object) == 176);
static_assert(offsetof(tagset_object, current_event_variables) == 184);
static_assert(offsetof(tagset_object, style_item_count) == 192);
static_assert(offsetof(tagset_object, current_event_variable_count) == 194);
static_assert(offsetof(tagset_object, dispatch_depth) == 196);
static_assert(offsetof(tagset_object, style_items) == 200);

/* Instance offset of the stored output-data object, as the class gives it. */
constexpr int32_t output_data_object_offset = offsetof(tagset_object, output_data_object);

/* The tagset object of a QEL.LUATAGSET object. */
inline tagset_object *tagset_of(void *object, const method_binding *binding) {
  return reinterpret_cast<tagset_object *>(static_cast<char *>(object) +
                                           binding->installer->instance_offset);
}

/* The positional name tables of an event's two lists: host/event_lists.h. */

/* The longest event or attribute name a tagset hands its script. */
constexpr int32_t tagset_name_limit = 32;

}  // namespace vek

#endif
