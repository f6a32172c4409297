/*
 * Fills a node's fixed item array; integers and texts both end in node_add_item, which checks for
 * room. A text is first copied into the node pool, so the item does not depend on the caller's
 * buffer.
 */
#include "layout/node_items.h"

#include <cstring>

#include "layout/layout_status.h"
#include "layout/node_append.h"
#include "script/host_pool.h"

namespace vek {

status_t node_add_item(layout_node *node, const host_arg_item &item) {
  if (node->item_count < 0 || node->item_count >= static_cast<int32_t>(layout_node_item_capacity))
    return status_node_full;
  node->items[node->item_count++] = item;
  return status_ok;
}

status_t node_add_int(layout_node *node, uint16_t id, int32_t value) {
  return node_add_item(node, item_int(id, value));
}

status_t node_add_text(layout_node *node, uint16_t id, std::string_view text, void *environment,
                       size_t block_size) {
  if (text.size() > layout_text_limit) return status_layout_text_too_long;
  // Tested before allocating, so a full node takes no pool block.
  if (node->item_count >= static_cast<int32_t>(layout_node_item_capacity)) return status_node_full;
  // Leaves at least one byte after the text: 10 characters with block_size 32 take 32 bytes, with
  // block_size 10 they take 11.
  size_t size = block_size > text.size() ? block_size : text.size() + 1;
  auto copy = static_cast<char *>(
      pool_allocate(node_pool(environment), static_cast<int64_t>(size), node_block_flags));
  if (copy == nullptr) return status_out_of_memory;
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  host_arg_item item = item_text(id, copy, static_cast<uint16_t>(text.size()));
  item.value.counted.unused = static_cast<uint16_t>(block_size);
  return node_add_item(node, item);
}

}  // namespace vek
