/*
 * Making and ending a layout object.  The parent template class makes the
 * object and fills its part of the instance data; a new layout then finds
 * or makes its context's document manager, and ending it first takes its
 * output-delivery context out of the document manager's chain.
 */
#include "frame/dispatch.h"
#include "host/ids.h"
#include "layout/docman.h"
#include "layout/docman_link.h"
#include "layout/instance.h"
#include "layout/layout_methods.h"

namespace vek {

layout_instance *layout_data(void *object, const method_binding *binding) {
  return static_cast<layout_instance *>(instance_data(object, binding));
}

status_t layout_new(void *context, method_binding *binding, int64_t, int64_t count,
                    host_arg_item *items) {
  if (count < 1 || items == nullptr) return status_bad_request;
  status_t status = parent_construct(context, binding, count, items);
  if (status_failed(status)) return status;
  /* The layouts of a context share its manager; a failure here is not the
   * constructor's. */
  output_delivery_context *delivery = layout_data(items[0].value.ptr, binding)->parent.delivery;
  if (delivery != nullptr && delivery->link.manager == nullptr) {
    void *manager = nullptr;
    docman_get(items[0].value.ptr, &manager);
  }
  return status;
}

status_t layout_term(void *object, method_binding *binding, int64_t, int64_t count,
                     host_arg_item *items) {
  if (object == nullptr) return status_ok;
  output_delivery_context *delivery = layout_data(object, binding)->parent.delivery;
  if (delivery != nullptr && (delivery->flags & delivery_flag_linked)) {
    docman_unlink(delivery);
    delivery->flags &= ~delivery_flag_linked;
  }
  return kernel_call_parent(object, binding, method_term, static_cast<int32_t>(count), items);
}

}  // namespace vek
