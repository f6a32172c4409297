/*
 * Layout trees: the node record that the reduce actions build and the
 * render, describe and store methods walk.
 */
#ifndef VEK_LAYOUT_LAYOUT_NODE_H
#define VEK_LAYOUT_LAYOUT_NODE_H

#include <cstddef>
#include <cstdint>

#include "host/item.h"

namespace vek {

enum layout_node_kind : int32_t {
  node_region = 0,
  node_cell = 1,
  node_title_line = 2,
  node_footnote_line = 3,
  node_text_line = 4,
  node_path = 5,
  node_new_page = 6,
  node_image = 7,
  node_date = 8,
  node_page_number = 9,
  node_container = 10,
  node_selection = 11,
  node_entry_list = 12,
  node_page_header = 13,
  node_page_footer = 14,
  node_header_region = 15,
  node_footer_region = 16,
  node_by_group = 17,
};

enum layout_node_flag : uint32_t {
  node_flag_children = 0x1,
  node_flag_where = 0x2,
  node_flag_header_region = 0x4,
  node_flag_footer_region = 0x8,
  node_flag_advance = 0x20,          /* an ADVANCE other than EXPLICIT */
};

constexpr size_t layout_node_item_capacity = 20;
constexpr size_t layout_node_name_size = 32;
/* Trees nest at most this many levels, as the compiler builds them and as
 * the loader reads them; a header or footer region counts one level below
 * its region. */
constexpr int32_t layout_node_level_limit = 256;

/*
 * The children of a node form a circular doubly linked list: the first
 * child's previous sibling is the last child.  Header and footer regions
 * hang beside a region, not among its children.
 */
struct layout_node {
  int32_t kind;                      /* layout_node_kind */
  int32_t level;                     /* 1 for a tree's root, one more for each level below */
  layout_node *parent;               /* 0 for a tree root */
  layout_node *first_child;
  layout_node *next;
  layout_node *previous;
  layout_node *header_region;
  layout_node *footer_region;
  int32_t child_count;
  host_arg_item items[layout_node_item_capacity];
  int32_t item_count;
  void *where;                       /* the compiled WHERE expression */
  uint32_t flags;                    /* layout_node_flag */
  char name[layout_node_name_size];  /* STYLE= name, not terminated */
};

/* The last child of a node, or 0. */
inline layout_node *last_child(const layout_node *node) {
  return node->first_child ? node->first_child->previous : nullptr;
}

}  // namespace vek

#endif
