/*
 * QEL.VIEW, the host's view class, and QEL.QEL, the host part of objects
 * that draw for an output.
 *
 * QEL.VIEW lays out the first 400 bytes of a view's instance data
 * (vek::graph_view_record).  775 attaches a view to an output ({776 the
 * output object}, {505 a value handed on}): the record gets the output's
 * option bits, context, graph item and template, and the view's set-up
 * (733) runs with {505}; a document view (GENDOC.TARNGRAPHVIEW itself) has
 * its output type chosen (5456) first.  733 and 766 of QEL.VIEW do
 * nothing; 4 is BASE.OBJECT's.
 *
 * QEL.QEL keeps the first 24 bytes of its object's data: word 2 is the
 * output context of the output object given as item 443 at creation.
 */
#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/graph.h"
#include "host/graph_ids.h"
#include "host/ids.h"
#include "hostkernel/classes/graph/graph_binding.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/objects.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

status_t view_nothing(void *, method_binding *, int64_t, int64_t, host_arg_item *) {
  return vek::status_ok;
}

bool is_document_view(void *view) {
  const vek::class_information *info = vek::object_class(view)->info;
  return std::string_view(info->family_name, static_cast<size_t>(info->family_name_length)) ==
             "GENDOC" &&
         std::string_view(info->class_name, static_cast<size_t>(info->class_name_length)) ==
             "TARNGRAPHVIEW";
}

status_t view_attach(void *view, method_binding *binding, int64_t, int64_t count,
                     host_arg_item *items) {
  host_arg_item *output = vek::find_item(items, static_cast<int32_t>(count), vek::attr_view_output);
  graph_binding bound;
  if (output == nullptr || !graph_destination_binding(output->value.ptr, &bound))
    return vek::status_bad_request;
  auto r = static_cast<vek::graph_view_record *>(vek::instance_data(view, binding));
  r->options = bound.options;
  r->context = bound.context;
  r->graph_item = bound.graph_item;
  r->graph_template = bound.graph_template;
  r->text_context = nullptr;
  r->output = output->value.ptr;
  host_arg_item value = vek::item_of(vek::attr_setup_value, vek::item_type_u64_ref);
  if (host_arg_item *v = vek::find_item(items, static_cast<int32_t>(count), vek::attr_setup_value))
    value.value.u64 = v->value.u64;
  if (is_document_view(view)) {
    status_t status = vek::kernel_call_method(view, nullptr, vek::method_choose_output_type, 0, nullptr);
    if (vek::status_failed(status)) return status;
  }
  return vek::kernel_call_method(view, nullptr, vek::method_setup, 1, &value);
}

status_t qel_new(void *context, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  status_t status = vek::kernel_call_parent(context, binding, vek::method_new,
                                            static_cast<int32_t>(count), items);
  if (vek::status_failed(status)) return status;
  auto part = static_cast<void **>(vek::instance_data(items[0].value.ptr, binding));
  if (host_arg_item *output = vek::find_item(items + 1, static_cast<int32_t>(count - 1), vek::attr_output)) {
    graph_binding bound;
    if (graph_destination_binding(output->value.ptr, &bound)) part[2] = bound.context;
  }
  return status;
}

}  // namespace

void define_view_classes(session &s) {
  object_system &objects = s.objects();
  host_class *view = objects.define("QEL", "VIEW", "BASE.OBJECT", vek::view_record_size, 0, nullptr);
  objects.install(view, vek::method_setup, view_nothing, vek::install_kind_method);
  objects.install(view, vek::method_view_finish, view_nothing, vek::install_kind_method);
  objects.install(view, vek::method_view_attach, view_attach, vek::install_kind_method);
  host_class *qel = objects.define("QEL", "QEL", "BASE.OBJECT", vek::qel_part_size, 0, nullptr);
  objects.install(qel, vek::method_new, qel_new, vek::install_kind_constructor);
}

}  // namespace hk
