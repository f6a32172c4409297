/*
 * Method 183: the parent template stores its part, then the five trees in
 * their stored form.  Every integer is a 32-bit little-endian value:
 *
 *   tree       present flag (1 or 0), then the root's node record when 1;
 *              page header, page footer, by-group, entry list, root region
 *   node       kind; flags; child count (flag 0x1); WHERE expression
 *              (flag 0x2); item count; the items in the host's value form;
 *              header region node (flag 0x4); footer region node (flag
 *              0x8); the child nodes in list order (flag 0x1)
 * The integers before a node's items go to the stream in one write.
 */
#include <initializer_list>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/services.h"
#include "layout/instance.h"
#include "layout/layout_ids.h"
#include "layout/layout_methods.h"
#include "layout/method_trace.h"

namespace vek {

namespace {

struct tree_writer {
  void *stream;
  void *context;
  void *environment;

  status_t integer(int32_t value) { return host_stream_write(stream, "i", value); }

  /* The flags as stored: a region or expression flag only with what it
   * announces, so that a reader meets the records the flags promise. */
  static uint32_t stored_flags(const layout_node *n) {
    uint32_t flags = n->flags;
    if (n->where == nullptr) flags &= ~node_flag_where;
    if (n->header_region == nullptr) flags &= ~node_flag_header_region;
    if (n->footer_region == nullptr) flags &= ~node_flag_footer_region;
    return flags;
  }

  /* Integers in their stored form, handed to the stream in one piece. */
  status_t integers(std::initializer_list<int32_t> values) {
    uint8_t bytes[4 * 4];
    size_t size = 0;
    for (int32_t v : values) {
      auto u = static_cast<uint32_t>(v);
      for (int shift = 0; shift < 32; shift += 8) bytes[size++] = static_cast<uint8_t>(u >> shift);
    }
    return host_stream_write(stream, "*b", static_cast<int32_t>(size), bytes);
  }

  status_t node(const layout_node *n) {
    uint32_t flags = stored_flags(n);
    auto kind = static_cast<int32_t>(n->kind), stored = static_cast<int32_t>(flags);
    status_t status = status_ok;
    if (flags & node_flag_where) {
      status = (flags & node_flag_children) ? integers({kind, stored, n->child_count})
                                            : integers({kind, stored});
      if (!status_failed(status))
        status = host_stream_write_expr(n->where, environment, stream, context, 1);
      if (!status_failed(status)) status = integer(n->item_count);
    } else if (flags & node_flag_children) {
      status = integers({kind, stored, n->child_count, n->item_count});
    } else {
      status = integers({kind, stored, n->item_count});
    }
    for (int32_t i = 0; i < n->item_count && !status_failed(status); ++i)
      status = host_stream_write_value(stream, &n->items[i], context);
    if (!status_failed(status) && (flags & node_flag_header_region))
      status = node(n->header_region);
    if (!status_failed(status) && (flags & node_flag_footer_region))
      status = node(n->footer_region);
    if (flags & node_flag_children) {
      const layout_node *child = n->first_child;
      for (int32_t i = 0; i < n->child_count && child && !status_failed(status); ++i) {
        status = node(child);
        child = child->next;
      }
    }
    return status;
  }

  status_t tree(const layout_node *root) {
    status_t status = integer(root != nullptr ? 1 : 0);
    if (!status_failed(status) && root != nullptr) status = node(root);
    return status;
  }
};

}  // namespace

status_t layout_store(void *object, method_binding *binding, int64_t, int64_t count,
                      host_arg_item *items) {
  layout_instance &layout = *layout_data(object, binding);
  method_trace trace(layout.parent, binding, layout_method_store);
  status_t status =
      kernel_call_parent(object, binding, layout_method_store, static_cast<int32_t>(count), items);
  if (status_failed(status)) return status;
  if (count < 1 || items == nullptr || items[0].value.ptr == nullptr) return status_bad_request;
  tree_writer writer{items[0].value.ptr, count > 1 ? items[1].value.ptr : nullptr,
                     object_pool_environment(object)};
  for (const layout_node *root : {layout.page_header, layout.page_footer, layout.by_group,
                                  layout.entry_list, layout.root}) {
    status = writer.tree(root);
    if (status_failed(status)) return status;
  }
  return status;
}

}  // namespace vek
