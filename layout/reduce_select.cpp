/*
 * SELECT (action 25): the document paths of a selection.  Each SELECT
 * makes a selection node (kind 11) in the current cell and another under
 * the entry list's root (kind 12); each path of it is a path node (kind 5)
 * under both, and the path's text (item 138, in a 256-byte block) and
 * WHERE expression go to both path nodes.  SELECT _ALL_ gives each
 * selection one path node with an empty path.
 */
#include <cstring>
#include <initializer_list>

#include "layout/layout_status.h"
#include "layout/node_append.h"
#include "layout/node_items.h"
#include "layout/reduce_call.h"

namespace vek {

namespace {

constexpr uint16_t attr_path = 138;
constexpr size_t path_block = 256;
constexpr size_t path_limit = path_block - 1;

/* The entry list's selection of this statement (its last child). */
layout_node *entry_selection(const layout_instance &layout) {
  layout_node *last = layout.entry_list ? last_child(layout.entry_list) : nullptr;
  return last ? last : layout.entry_list;
}

/* The entry list's path node of this statement (its last grandchild). */
layout_node *entry_path(const layout_instance &layout) {
  layout_node *selection = entry_selection(layout);
  layout_node *last = selection ? last_child(selection) : nullptr;
  return last ? last : selection;
}

/* A path node under the current selection and one under the entry list's. */
status_t add_path_nodes(reduce_call &c) {
  layout_node *made = nullptr;
  if (c.layout.entry_list == nullptr) {
    status_t status = node_append(&c.layout.entry_list, node_entry_list, c.environment);
    if (status_failed(status)) return status;
  }
  status_t status = append_under(c, entry_selection(c.layout), node_path, &made);
  if (!status_failed(status)) status = append_under(c, c.layout.current, node_path, &made);
  return status;
}

/* A quoted element is written into replay code: no ";" or control
 * characters in it. */
status_t check_element(const reduce_call &c) {
  std::string_view text = c.token_text();
  if (!c.token_quoted()) return status_ok;
  for (unsigned char ch : text)
    if (ch == ';' || ch < 0x20 || ch == 0x7F)
      return layout_refuse(status_bad_path_element, text);
  return status_ok;
}

status_t add_path_text(reduce_call &c, std::string_view text) {
  if (text.size() > path_limit)
    return layout_refuse(status_path_too_long, std::to_string(path_limit));
  for (layout_node *node : {entry_path(c.layout), reduce_target(c.layout)}) {
    if (node == nullptr) return status_bad_request;
    status_t status = node_add_text(node, attr_path, text, c.environment, path_block);
    if (status_failed(status)) return status;
  }
  return status_ok;
}

/* Appends separator and the token to the first path item of node. */
status_t extend_path(reduce_call &c, layout_node *node, char separator) {
  if (node == nullptr) return status_bad_request;
  for (int32_t i = 0; i < node->item_count; ++i) {
    host_arg_item &item = node->items[i];
    if (item.id != attr_path || item.type != item_type_text) continue;
    std::string_view old = item_text_view(item), token = c.token_text();
    size_t capacity = item.value.counted.unused;
    if (old.size() + 1 + token.size() > path_limit || capacity < path_block)
      return layout_refuse(status_path_too_long, std::to_string(path_limit));
    /* The block holds the old text; the rest goes after it. */
    char *text = static_cast<char *>(item.pointer);
    text[old.size()] = separator;
    std::memcpy(text + old.size() + 1, token.data(), token.size());
    size_t length = old.size() + 1 + token.size();
    text[length] = '\0';
    item.value.counted.length = static_cast<uint16_t>(length);
    return status_ok;
  }
  return status_ok;
}

}  // namespace

status_t reduce_select(reduce_call &c) {
  status_t status = status_ok;
  layout_node *made = nullptr;
  switch (c.value) {
    case 1:
      if (c.layout.entry_list == nullptr &&
          status_failed(status = node_append(&c.layout.entry_list, node_entry_list, c.environment)))
        return status;
      if (status_failed(status = ensure_region(c)) || status_failed(status = ensure_cell(c)))
        return status;
      if (status_failed(status = append_under(c, c.layout.current, node_selection, &made)))
        return status;
      c.layout.current = made;
      return append_under(c, c.layout.entry_list, node_selection, &made);
    case 2:
      return add_path_nodes(c);
    case 3:
      if (status_failed(status = check_element(c))) return status;
      return add_path_text(c, c.token_text());
    case 4:
    case 5:
      if (c.value == 4 && status_failed(status = check_element(c))) return status;
      if (status_failed(status = extend_path(c, entry_path(c.layout), c.value == 4 ? '\\' : '#')))
        return status;
      return extend_path(c, reduce_target(c.layout), c.value == 4 ? '\\' : '#');
    case 6:
      if (status_failed(status = add_path_nodes(c))) return status;
      return add_path_text(c, "");
    default:
      return status_ok;
  }
}

}  // namespace vek
