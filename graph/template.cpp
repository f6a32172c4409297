/*
 * TEMPLATE.TARNGRAPH: a template that names what the print service draws.
 * The parent template class stores, loads and answers its values; this
 * class marks each new template with the view class that renders it.
 */
#include "frame/dispatch.h"
#include "graph/graph_methods.h"
#include "graph/graph_support.h"
#include "host/graph_ids.h"
#include "host/ids.h"
#include "host/services.h"

namespace vek {

namespace {

constexpr char view_class_name[] = "TarnGraphView";

const uint8_t *template_options(void *object) {
  /* Word 0 of the template's instance data points at its option bits. */
  return *reinterpret_cast<const uint8_t **>(static_cast<char *>(object) +
                                             object_class(object)->instance_offset);
}

}  // namespace

status_t graph_template_new(void *context, method_binding *binding, int64_t, int64_t count,
                            host_arg_item *items) {
  if (count < 1 || items == nullptr) return status_bad_request;
  items[0].id = 0;
  items[0].type = item_type_object;
  status_t status = kernel_call_fixed(context, binding->parent, method_new,
                                      static_cast<int32_t>(count), items);
  if (status_failed(status)) return status;
  void *object = items[0].value.ptr;
  const uint8_t *options = template_options(object);
  trace_entered(options, binding, method_new);
  host_arg_item mark = item_text(attr_template_view_class, view_class_name);
  status = kernel_call_fixed(object, object_class(object), method_set_attributes, 1, &mark);
  trace_exited(options, binding, method_new);
  return status;
}

status_t graph_noop(void *, method_binding *, int64_t, int64_t, host_arg_item *) {
  return status_ok;
}

status_t graph_template_store(void *object, method_binding *binding, int64_t, int64_t count,
                              host_arg_item *items) {
  status_t status =
      kernel_call_method(object, binding->parent, method_store, static_cast<int32_t>(count), items);
  if (status != status_ok) host_report_rc(nullptr, status);
  return status;
}

status_t graph_template_load(void *object, method_binding *binding, int64_t, int64_t count,
                             host_arg_item *items) {
  status_t status =
      kernel_call_method(object, binding->parent, method_load, static_cast<int32_t>(count), items);
  return status_failed(status) ? status_graph_load_failed : status;
}

}  // namespace vek
