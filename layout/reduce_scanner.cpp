/*
 * The actions that talk to the compiler's scanner: path mode (action 14),
 * WHERE expressions (26) and integer option values.
 */
#include <cmath>
#include <string>

#include "frame/dispatch.h"
#include "host/services.h"
#include "layout/layout_status.h"
#include "layout/node_items.h"
#include "layout/reduce_call.h"

namespace vek {

namespace {

constexpr int32_t option_split_values = 100;
constexpr int32_t where_kind = 6;
constexpr int16_t token_after_where = 22;     /* "(" */

/* The environment whose pool a WHERE expression is compiled in: the
 * output object's when the template delivers to one, else the layout's. */
void *where_environment(const reduce_call &c) {
  const output_delivery_context *delivery = c.layout.parent.delivery;
  if (delivery != nullptr && delivery->output != nullptr)
    return object_pool_environment(delivery->output);
  return c.environment;
}

void set_where(layout_node *node, void *expression) {
  if (node == nullptr) return;
  node->where = expression;
  node->flags |= node_flag_where;
}

/* The entry list's selection of this statement and its path. */
layout_node *entry_selection(const layout_instance &layout) {
  layout_node *last = layout.entry_list ? last_child(layout.entry_list) : nullptr;
  return last ? last : layout.entry_list;
}

}  // namespace

status_t scan_integer(reduce_call &c, int32_t *value) {
  double number = std::nan("");
  status_t status = host_scan_number(c.token, &number);
  if (status_failed(status)) return layout_refuse(status_not_an_integer, c.token_text());
  if (!std::isfinite(number) || number >= 2147483648.0 || number <= -2147483649.0)
    return layout_refuse(status_not_an_integer, c.token_text());
  *value = static_cast<int32_t>(std::trunc(number));
  return status_ok;
}

void *scanner_token_record(void *scanner) { return host_scanner_control(scanner, 0, 0, 0); }

status_t reduce_path_mode(reduce_call &c) {
  if (c.parse == nullptr) return status_bad_request;
  void *scanner = c.parse->scanner;
  status_t status = host_scanner_set(scanner, c.value % option_split_values,
                                     c.value < option_split_values ? 1 : 0, c.second);
  if (status_failed(status)) return status;
  return host_scanner_mode(scanner, 1);
}

status_t reduce_where(reduce_call &c) {
  if (c.parse == nullptr) return status_bad_request;
  void *scanner = c.parse->scanner;
  void *expression = host_parse_where(scanner, where_kind, c.parse, where_environment(c));
  if (scan_token *token = host_scanner_control(scanner, 0, 0, 0)) {
    auto fields = reinterpret_cast<int16_t *>(reinterpret_cast<char *>(token) + 16);
    fields[0] = token_after_where;
    fields[1] = 0;
  }
  host_scanner_mode(scanner, 0);
  if (expression == nullptr) {
    c.parse->error = 1;
    return status_ok;
  }
  layout_node *selection = entry_selection(c.layout);
  if (c.value == 1) {
    set_where(reduce_target(c.layout), expression);
    layout_node *path = selection ? last_child(selection) : nullptr;
    set_where(path ? path : selection, expression);
    return status_ok;
  }
  if (c.value != 2) return status_ok;
  /* WHERE= applies to every path of the selection, in both lists. */
  for (layout_node *list : {c.layout.current, selection}) {
    if (list == nullptr) continue;
    layout_node *child = list->first_child;
    for (int32_t i = 0; child != nullptr && i < list->child_count; ++i, child = child->next)
      set_where(child, expression);
  }
  return status_ok;
}

}  // namespace vek
