#include "hostkernel/classes/graph/graph_driver.h"

#include "frame/dispatch.h"
#include "host/graph_ids.h"
#include "host/ids.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::status_t;

host_arg_item text_item(uint16_t id, const std::string &text) {
  return vek::item_text(id, text.data(), static_cast<uint16_t>(text.size()));
}

status_t make_template(session &s, const graph_request &r, void **out) {
  status_t status = create_host_object(s, "template", "TarnGraph", {}, out);
  if (vek::status_failed(status)) return status;
  host_arg_item values[] = {text_item(vek::attr_graph_report, r.report),
                            text_item(vek::attr_graph_ve, r.ve),
                            text_item(vek::attr_print_version, r.version)};
  return vek::object_call_fixed(*out, vek::method_set_attributes, r.version.empty() ? 2 : 3, values);
}

}  // namespace

const char *graph_view_family(graph_kind kind) {
  switch (kind) {
    case graph_kind::html: return "MARKUP";
    case graph_kind::document: return "GENDOC";
    case graph_kind::printer: return "PRINTER";
    case graph_kind::script: return "SCRIPT";
  }
  return "MARKUP";
}

vek::status_t output_graph(session &s, void *destination, graph_kind kind,
                           const graph_request &request) {
  for (const std::string *text : {&request.report, &request.ve, &request.name,
                                  &request.description, &request.version})
    if (text->size() > 65535) return vek::status_too_long;
  void *graph_template = nullptr, *item = nullptr, *view = nullptr;
  status_t status = make_template(s, request, &graph_template);
  if (!vek::status_failed(status)) status = make_graph_item(s, request.name, request.description, &item);
  if (vek::status_failed(status)) return status;
  graph_destination_begin(destination, item, graph_template);
  status = create_host_object(s, graph_view_family(kind), "TarnGraphView", {}, &view);
  if (!vek::status_failed(status)) {
    host_arg_item attach[] = {vek::item_object(vek::attr_view_output, destination),
                              vek::item_of(vek::attr_setup_value, vek::item_type_u64_ref)};
    status = vek::kernel_call_method(view, nullptr, vek::method_view_attach, 2, attach);
    if (!vek::status_failed(status) && kind == graph_kind::document)
      status = vek::kernel_call_method(view, nullptr, vek::method_render_view, 0, nullptr);
    if (!vek::status_failed(status))
      status = vek::kernel_call_method(view, nullptr, vek::method_view_finish, 0, nullptr);
    status_t ended = vek::object_term(view);
    if (!vek::status_failed(status) && vek::status_failed(ended)) status = ended;
  }
  graph_destination_begin(destination, nullptr, nullptr);
  vek::object_term(item);
  return status;
}

}  // namespace hk
