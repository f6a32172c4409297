/*
 * Adding items to a layout node: at most layout_node_item_capacity of them,
 * texts copied into blocks of the node pool.
 */
#ifndef VEK_LAYOUT_NODE_ITEMS_H
#define VEK_LAYOUT_NODE_ITEMS_H

#include <cstdint>
#include <string_view>

#include "host/item.h"
#include "host/status.h"
#include "layout/layout_node.h"

namespace vek {

/* Texts of layout items hold at most this many bytes. */
constexpr size_t layout_text_limit = 65535;

/* Appends item to node: 0, or status_node_full when the node holds its
 * last item already. */
status_t node_add_item(layout_node *node, const host_arg_item &item);
/* {id, type 3, value}. */
status_t node_add_int(layout_node *node, uint16_t id, int32_t value);
/* A text item {id, type 20} over a copy of text in a zero-filled block of
 * block_size bytes (at least the text's length and a NUL) from the node
 * pool of environment; with a nonzero block_size the value area's first
 * 16 bits hold it, so that the text can grow in place.  Texts over
 * layout_text_limit bytes are refused. */
status_t node_add_text(layout_node *node, uint16_t id, std::string_view text, void *environment,
                       size_t block_size = 0);

/* The text of a text item. */
inline std::string_view item_text_view(const host_arg_item &item) {
  if (item.pointer == nullptr) return {};
  return std::string_view(static_cast<const char *>(item.pointer), item.value.counted.length);
}

}  // namespace vek

#endif
