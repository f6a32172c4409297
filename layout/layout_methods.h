/*
 * The methods of TEMPLATE.LAYOUT, each with the common method signature.
 */
#ifndef VEK_LAYOUT_LAYOUT_METHODS_H
#define VEK_LAYOUT_LAYOUT_METHODS_H

#include "host/object.h"

namespace vek {

status_t layout_new(void *context, method_binding *binding, int64_t id, int64_t count,
                    host_arg_item *items);
status_t layout_term(void *object, method_binding *binding, int64_t id, int64_t count,
                     host_arg_item *items);
/* The tree and region attributes: item 0 gets its id's answer. */
status_t layout_get(void *object, method_binding *binding, int64_t id, int64_t count,
                    host_arg_item *items);
/* 522: registers the parse-table provider, then the parent compiles. */
status_t layout_compile(void *object, method_binding *binding, int64_t id, int64_t count,
                        host_arg_item *items);
/* 183 and 184: the trees in their stored form, after the parent's part. */
status_t layout_store(void *object, method_binding *binding, int64_t id, int64_t count,
                      host_arg_item *items);
status_t layout_load(void *object, method_binding *binding, int64_t id, int64_t count,
                     host_arg_item *items);
/* 262: the reduce actions. */
status_t layout_reduce(void *object, method_binding *binding, int64_t id, int64_t count,
                       host_arg_item *items);
/* 1810 and 323: nothing to do. */
status_t layout_noop(void *object, method_binding *binding, int64_t id, int64_t count,
                     host_arg_item *items);
/* Methods whose work this class does not do yet: no such method. */
status_t layout_not_built(void *object, method_binding *binding, int64_t id, int64_t count,
                          host_arg_item *items);

/* The instance data of a layout object as its own methods see it. */
struct layout_instance;
layout_instance *layout_data(void *object, const method_binding *binding);

}  // namespace vek

#endif
