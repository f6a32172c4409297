/*
 * Method 184: the parent template loads its part, then the five trees in
 * the stored form that method 183 writes (tree_store.cpp).  The loader
 * trusts none of the counts it reads: a node holds at most 20 items, a
 * child count must fit in the bytes left (every node record takes at least
 * 12), kinds are 0 to 17, trees nest at most 256 levels, a dimension item
 * holds a dimension text, and no bytes may follow the last tree.  Loading
 * into an object that holds trees replaces them.
 */
#include <initializer_list>
#include <string>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/services.h"
#include "host/store_stream.h"
#include "layout/build_state.h"
#include "layout/instance.h"
#include "layout/layout_ids.h"
#include "layout/layout_methods.h"
#include "layout/layout_status.h"
#include "layout/method_trace.h"
#include "layout/node_append.h"
#include "layout/node_items.h"
#include "script/host_pool.h"

namespace vek {

namespace {

constexpr int32_t smallest_node_record = 12;   /* kind, flags, item count */
constexpr int32_t last_node_kind = node_by_group;

/* Items whose stored text is a dimension, made type 7 when read. */
bool holds_dimension(uint16_t id) {
  switch (id) {
    case 278: case 924: case 1050: case 1051: case 3107: case 3108: case 3109: case 3110:
      return true;
    default:
      return false;
  }
}

// Reads the stored form from the stream's buffer, with stream->offset as the one shared position.
// node() calls itself for children and, through beside(), for regions, so each record must be
// consumed exactly before the next begins.
struct tree_reader {
  store_stream *stream;
  void *context;
  void *environment;

  // Counts from the next 4-byte boundary, where integer() would read. With offset 5 and length 20
  // the position is 8, which leaves 12 bytes.
  int32_t bytes_left() const {
    int32_t at = (stream->offset + 3) & ~3;
    return stream->length > at ? stream->length - at : 0;
  }

  status_t integer(int32_t *value) {
    *value = 0;
    // The offset is checked before it is rounded, so a position outside the buffer is refused as
    // it stands.
    if (stream->offset < 0 || stream->length < 0 || stream->offset > stream->length)
      return status_stored_trees_short;
    stream->offset = (stream->offset + 3) & ~3;
    // Rounding can pass the end: offset 9 of length 10 becomes 12, the difference is -2, and the
    // read is refused.
    if (stream->length - stream->offset < 4 || stream->buffer == nullptr)
      return status_stored_trees_short;
    // Putting the value together byte by byte gives the same result whatever the machine's byte
    // order.
    const uint8_t *p = stream->buffer + stream->offset;
    *value = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                  static_cast<uint32_t>(p[2]) << 16 |
                                  static_cast<uint32_t>(p[3]) << 24);
    stream->offset += 4;
    return status_ok;
  }

  // Parses the item's text into a record from the node pool. The item is replaced only after the
  // parse succeeds, so the refusal can still quote the text.
  status_t dimension(host_arg_item *item) {
    if (item_type_canonical(item->type) != item_type_text)
      return layout_refuse(status_stored_dimension, std::to_string(item->id),
                           "an item of type " + std::to_string(item->type));
    auto record = static_cast<dimension_record *>(
        pool_allocate(node_pool(environment), sizeof(dimension_record), node_block_flags));
    if (record == nullptr) return status_out_of_memory;
    std::string_view text = item_text_view(*item);
    if (status_failed(host_parse_dimension(text.data(), static_cast<int32_t>(text.size()), record, 0)))
      return layout_refuse(status_stored_dimension, std::to_string(item->id),
                           "'" + std::string(text) + "'");
    *item = item_u64_ref(item->id, record);
    return status_ok;
  }

  // Reads a region node into its own slot of the parent. The level is set before node() runs,
  // because node() tests it for children and passes it on to further regions.
  status_t beside(layout_node **cell, int32_t level) {
    if (level >= layout_node_level_limit) return status_stored_nesting;
    status_t status = node_append(cell, node_region, environment);
    if (status_failed(status)) return status;
    (*cell)->level = level + 1;
    return node(*cell);
  }

  // Fields are read in the order the writer puts them out, and the flags alone tell which optional
  // parts are present. On failure the node stays attached to its tree, filled as far as it was
  // read.
  status_t node(layout_node *n) {
    int32_t kind = 0, flags = 0, children = 0, item_count = 0;
    status_t status = integer(&kind);
    if (status_failed(status)) return status;
    if (kind < 0 || kind > last_node_kind)
      return layout_refuse(status_stored_kind, std::to_string(kind));
    n->kind = kind;
    if (status_failed(status = integer(&flags))) return status;
    n->flags = static_cast<uint32_t>(flags);
    if (n->flags & node_flag_children) {
      if (status_failed(status = integer(&children))) return status;
      // Dividing avoids the overflow that multiplying a large count could cause. With 30 bytes
      // left, 30 / 12 allows 2 children and a count of 3 is refused.
      if (children < 0 || children > bytes_left() / smallest_node_record)
        return layout_refuse(status_stored_child_count, std::to_string(children),
                             std::to_string(bytes_left()));
    }
    if (n->flags & node_flag_where) {
      status = host_stream_read_expr(&n->where, node_pool(environment), stream, context, 1);
      if (status_failed(status)) return status;
    }
    if (status_failed(status = integer(&item_count))) return status;
    // This bound keeps the writes into the fixed items array below within its capacity.
    if (item_count < 0 || item_count > static_cast<int32_t>(layout_node_item_capacity))
      return layout_refuse(status_stored_item_count, std::to_string(item_count));
    for (int32_t i = 0; i < item_count; ++i) {
      host_arg_item item{};
      status = host_stream_read_value(stream, &item, node_pool(environment), context, 0, 0, 0);
      if (status_failed(status)) return status;
      if (holds_dimension(item.id) && status_failed(status = dimension(&item))) return status;
      // The count grows only once an item is read and converted, so after an error it covers
      // finished items alone.
      n->items[n->item_count++] = item;
    }
    if ((n->flags & node_flag_header_region) &&
        status_failed(status = beside(&n->header_region, n->level)))
      return status;
    if ((n->flags & node_flag_footer_region) &&
        status_failed(status = beside(&n->footer_region, n->level)))
      return status;
    for (int32_t i = 0; i < children; ++i) {
      // Tested before each append, this also bounds how deep the recursion goes.
      if (n->level >= layout_node_level_limit) return status_stored_nesting;
      layout_node *cell = n;
      // node_append gets the address of a local copy, so n keeps pointing at the parent; the new
      // child is then fetched as its last child.
      if (status_failed(status = node_append(&cell, node_region, environment))) return status;
      if (status_failed(status = node(last_child(n)))) return status;
    }
    return status_ok;
  }
};


}  // namespace

// The parent template runs first because its part comes first in the stream. An error in a later
// tree returns at once, leaving the trees read so far in their slots and current not yet set to
// the new root.
status_t layout_load(void *object, method_binding *binding, int64_t, int64_t count,
                     host_arg_item *items) {
  layout_instance &layout = *layout_data(object, binding);
  status_t status =
      kernel_call_parent(object, binding, layout_method_load, static_cast<int32_t>(count), items);
  if (status_failed(status)) return status;
  if (count < 1 || items == nullptr || items[0].value.ptr == nullptr) return status_bad_request;
  // The old trees are dropped only after the arguments pass, so a bad request keeps them.
  forget_layout_trees(layout);
  tree_reader reader{static_cast<store_stream *>(items[0].value.ptr),
                     count > 1 ? items[1].value.ptr : nullptr, object_pool_environment(object)};
  // The slot order is part of the stored form and must match the one in layout_store.
  for (layout_node **slot : {&layout.page_header, &layout.page_footer, &layout.by_group,
                             &layout.entry_list, &layout.root}) {
    int32_t present = 0;
    if (status_failed(status = reader.integer(&present))) return status;
    // An absent tree has no record after its present flag, so the next integer belongs to the
    // following tree.
    if (present <= 0) continue;
    if (status_failed(status = node_append(slot, node_region, reader.environment))) return status;
    if (status_failed(status = reader.node(*slot))) return status;
  }
  layout.current = layout.root;
  /* The last value's padding ends the stream. */
  int64_t end = (static_cast<int64_t>(reader.stream->offset) + 3) & ~int64_t{3};
  // An offset of 21 rounds up to 24: a length of 24 ends cleanly, 22 is too short, and 28 leaves 4
  // bytes over.
  if (end > reader.stream->length) return status_stored_trees_short;
  if (end < reader.stream->length)
    return layout_refuse(status_stored_bytes_left, std::to_string(reader.stream->length - end));
  return status_ok;
}

}  // namespace vek
