/*
 * SCRIPT.EVENT: a named event object of a tagset.  Attribute queries sent
 * to it are answered by the tagset's script function get_event_attribute,
 * each answer kept so that the script is asked at most once per attribute
 * name.  A binary record shared with the host kernel, which keeps the
 * stored name (attribute 138) at its offset.
 */
#ifndef VEK_SCRIPT_EVENT_OBJECT_H
#define VEK_SCRIPT_EVENT_OBJECT_H

#include <cstddef>
#include <cstdint>

#include "host/item.h"
#include "host/object.h"
#include "host/status.h"

namespace vek {

struct event_object {
  stored_text name;               /* attribute 138, set through method 1 */
  void *event_owner;              /* the tagset that answers for the event */
  void *event_attribute_cache;    /* AssociativeArray: answers by attribute name */
};

static_assert(sizeof(event_object) == 32);
static_assert(offsetof(event_object, name) == 0);
static_assert(offsetof(event_object, event_owner) == 16);
static_assert(offsetof(event_object, event_attribute_cache) == 24);

/* get_event_attribute returned no value at all. */
constexpr status_t status_event_attribute_unanswered = status_code(0x80122004u);

status_t register_script_event(class_request *request);

status_t event_new(void *context, method_binding *binding, int64_t id, int64_t count,
                   host_arg_item *items);
status_t event_get_script_attribute(void *object, method_binding *binding, int64_t id,
                                    int64_t count, host_arg_item *items);
status_t event_term(void *object, method_binding *binding, int64_t id, int64_t count,
                    host_arg_item *items);

}  // namespace vek

#endif
