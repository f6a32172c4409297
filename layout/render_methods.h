/*
 * The render, entry-selection and describe methods of TEMPLATE.LAYOUT,
 * each with the common method signature.
 */
#ifndef VEK_LAYOUT_RENDER_METHODS_H
#define VEK_LAYOUT_RENDER_METHODS_H

#include "host/object.h"

namespace vek {

// Entry points that share one signature: object and binding lead to the layout instance, and count
// and items carry the arguments. layout_render reads its items and may store a caller in the
// instance, while the header, footer and by-group methods ignore theirs and use what the instance
// holds.
status_t layout_render(void *object, method_binding *binding, int64_t id, int64_t count,
                       host_arg_item *items);
status_t layout_render_page_header(void *object, method_binding *binding, int64_t id,
                                   int64_t count, host_arg_item *items);
status_t layout_render_page_footer(void *object, method_binding *binding, int64_t id,
                                   int64_t count, host_arg_item *items);
// The result depends on the layout's current node at the time of the call, so that node must be
// set beforehand.
status_t layout_render_node_header(void *object, method_binding *binding, int64_t id,
                                   int64_t count, host_arg_item *items);
status_t layout_render_node_footer(void *object, method_binding *binding, int64_t id,
                                   int64_t count, host_arg_item *items);
status_t layout_render_by_group(void *object, method_binding *binding, int64_t id, int64_t count,
                                host_arg_item *items);
status_t layout_select_entries(void *object, method_binding *binding, int64_t id, int64_t count,
                               host_arg_item *items);
status_t layout_describe(void *object, method_binding *binding, int64_t id, int64_t count,
                         host_arg_item *items);

}  // namespace vek

#endif
