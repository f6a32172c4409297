/*
 * The getter of a layout's tree and region attributes, and the methods that
 * have nothing to do or are not done by this class yet.
 */
#include "layout/instance.h"
#include "layout/layout_ids.h"
#include "layout/layout_methods.h"

namespace vek {

namespace {

/* The answer for an attribute id, or -1 when the getter does not know it. */
int32_t attribute_value(const layout_instance &layout, uint16_t id) {
  const layout_node *current = layout.current;
  switch (id) {
    case layout_has_by_group: return layout.by_group != nullptr;
    case layout_has_page_header: return layout.page_header != nullptr;
    case layout_has_page_footer: return layout.page_footer != nullptr;
    case layout_has_entry_list: return layout.entry_list != nullptr;
    case layout_node_has_header:
      return current != nullptr && (current->flags & node_flag_header_region) != 0;
    case layout_node_has_footer:
      return current != nullptr && (current->flags & node_flag_footer_region) != 0;
    default: return -1;
  }
}

}  // namespace

status_t layout_get(void *object, method_binding *binding, int64_t, int64_t count,
                    host_arg_item *items) {
  if (count < 1 || items == nullptr) return status_ok;
  int32_t value = attribute_value(*layout_data(object, binding), items[0].id);
  if (value >= 0) items[0] = item_int(items[0].id, value);
  return status_ok;
}

status_t layout_noop(void *, method_binding *, int64_t, int64_t, host_arg_item *) {
  return status_ok;
}

status_t layout_not_built(void *, method_binding *, int64_t, int64_t, host_arg_item *) {
  return status_no_such_method;
}

}  // namespace vek
