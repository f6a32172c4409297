/*
 * Asks a graph template for its values in a single call and copies the answers into a plain
 * structure.
 */
#include "graph/template_query.h"

#include "frame/dispatch.h"
#include "host/graph_ids.h"

namespace vek {

// The values are cleared first, so after a failure, or for fields the chosen set does not ask for,
// they hold their defaults.
status_t query_template(void *graph_template, template_query_set set, template_values *values) {
  *values = {};
  if (graph_template == nullptr) return status_bad_request;
  uint64_t scratch = 0;
  host_arg_item items[9] = {
      item_of(0, item_type_query_head),
      item_pointer(0, &scratch),
      item_of(attr_graph_ve, item_type_text),
      item_of(attr_graph_report, item_type_text),
      item_of(attr_kpi_index, item_type_int),
      item_of(attr_ts_url, item_type_text),
      item_of(attr_section, item_type_int),
      item_of(attr_print_version, item_type_host_string),
  };
  // Each set is a leading part of the item list: 4 stops after the report, 7 adds index to
  // section, 8 adds the version. New items must keep that order.
  int32_t count = set == template_query_set::names ? 4
                  : set == template_query_set::render ? 7
                                                      : 8;
  status_t status = kernel_call_method(graph_template, nullptr, method_template_query, count, items);
  if (status_failed(status)) return status;
  values->ve = item_counted_text(items[2]);
  values->report = item_counted_text(items[3]);
  if (count > 4) {
    values->kpi_index = items[4].value.i;
    values->ts_url = item_counted_text(items[5]);
    values->section = items[6].value.i;
  }
  if (count > 7) values->version = items[7].value.ptr;
  return status;
}

}  // namespace vek
