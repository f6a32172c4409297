/*
 * The statements that put something on the page: NEWPAGE, DATE and PAGENO
 * (actions 21 to 23), IMAGE (24), ENTRY (27), ENTRYTITLE and ENTRYFOOTNOTE
 * (28, 29), and the end of every statement (3), which leaves the image,
 * line container or selection the statement made.
 */
#include "layout/layout_status.h"
#include "layout/node_items.h"
#include "layout/reduce_call.h"

namespace vek {

namespace {

constexpr uint16_t attr_new_page = 2128;
constexpr uint16_t attr_image_file = 102;
constexpr uint16_t attr_variable = 311;
constexpr uint16_t attr_text = 153;
constexpr uint16_t attr_container_role = 4119;
constexpr uint16_t attr_style_name = 380;

/* A text piece or image name from the current token: a quoted string
 * without its quotes under literal_id, a name as a variable (311). */
status_t add_token_text(reduce_call &c, layout_node *node, uint16_t literal_id) {
  if (node == nullptr) return status_bad_request;
  std::string scratch;
  if (c.token_quoted())
    return node_add_text(node, literal_id, unquoted(c.token_text(), scratch), c.environment);
  return node_add_text(node, attr_variable, c.token_text(), c.environment);
}

/* A container of kind 10 under the current cell, made current, with its
 * role and style, and the line of kind under it. */
status_t add_line(reduce_call &c, int32_t role, const char *style, int32_t kind) {
  layout_node *container = nullptr, *line = nullptr;
  status_t status = append_under(c, c.layout.current, node_container, &container);
  if (status_failed(status)) return status;
  c.layout.current = container;
  if (role != 0) {
    if (status_failed(status = node_add_int(container, attr_container_role, role))) return status;
    if (status_failed(status = node_add_text(container, attr_style_name, style, c.environment)))
      return status;
  }
  return append_under(c, container, kind, &line);
}

}  // namespace

status_t reduce_statement_end(reduce_call &c) {
  if (c.layout.building != nullptr) c.layout.building->statement_cell = false;
  layout_node *current = c.layout.current;
  if (current != nullptr &&
      (current->kind == node_image || current->kind == node_container ||
       current->kind == node_selection))
    c.layout.current = current->parent;
  return status_ok;
}

status_t reduce_page_item(reduce_call &c) {
  static constexpr int32_t kinds[] = {node_new_page, node_date, node_page_number};
  status_t status = ensure_region(c);
  if (status_failed(status)) return status;
  layout_node *item = nullptr;
  if (status_failed(status = append_under(c, c.layout.current, kinds[c.action - 21], &item)))
    return status;
  return c.action == 21 ? node_add_int(reduce_target(c.layout), attr_new_page, 1) : status_ok;
}

status_t reduce_image(reduce_call &c) {
  if (c.value == 2) {
    layout_node *image = nullptr;
    status_t status = append_under(c, c.layout.current, node_image, &image);
    if (status_failed(status)) return status;
    return add_token_text(c, reduce_target(c.layout), attr_image_file);
  }
  if (c.value != 1) return status_ok;
  status_t status = ensure_region(c);
  layout_node *current = c.layout.current;
  if (status_failed(status) || (current->flags & node_flag_advance)) return status;
  /* An image's cell goes beside a cell that holds something already, not
   * inside it. */
  layout_node *holder = current;
  if (holder->kind == node_cell && holder->first_child != nullptr && holder->parent != nullptr)
    holder = holder->parent;
  layout_node *cell = nullptr;
  if (status_failed(status = append_under(c, holder, node_cell, &cell))) return status;
  c.layout.current = cell;
  return status_ok;
}

status_t reduce_entry(reduce_call &c) {
  if (c.value == 3) return add_token_text(c, reduce_target(c.layout), attr_text);
  if (c.value != 1) return status_ok;
  status_t status = ensure_region(c);
  if (!status_failed(status)) status = ensure_cell(c);
  if (status_failed(status)) return status;
  layout_node *cell = c.layout.current;
  bool byline = cell->parent != nullptr && cell->parent->kind == node_by_group;
  if (!byline) return add_line(c, 0, nullptr, node_text_line);
  return add_line(c, 19, "BylineContainer", node_text_line);
}

status_t reduce_line(reduce_call &c) {
  if (c.value != 1) return status_ok;
  status_t status = ensure_region(c);
  if (!status_failed(status)) status = ensure_cell(c);
  if (status_failed(status)) return status;
  if (c.action == 28) return add_line(c, 6, "SysTitleAndFooterContainer", node_title_line);
  return add_line(c, 7, "SystemFooter", node_footnote_line);
}

}  // namespace vek
