/*
 * Allocates a node and links it into a tree, keeping the sibling ring, child count and levels in
 * step.
 */
#include "layout/node_append.h"

#include "script/host_pool.h"

namespace vek {

status_t node_append(layout_node **cell, int32_t kind, void *environment) {
  auto node = static_cast<layout_node *>(
      pool_allocate(node_pool(environment), sizeof(layout_node), node_block_flags));
  if (node == nullptr) return status_out_of_memory;
  node->kind = kind;
  layout_node *parent = *cell;
  if (parent == nullptr) {
    node->level = 1;
    *cell = node;
    return status_ok;
  }
  node->parent = parent;
  node->level = parent->level + 1;
  layout_node *first = parent->first_child;
  if (first == nullptr) {
    parent->first_child = node;
    // An only child is its own neighbour both ways, so first->previous always finds the last child
    // without a walk.
    node->next = node->previous = node;
    parent->flags |= node_flag_children;
    parent->child_count = 1;
    return status_ok;
  }
  layout_node *last = first->previous;
  // Appending C to A, B makes B.next and A.previous point to C, while first_child stays A.
  node->previous = last;
  node->next = first;
  last->next = node;
  first->previous = node;
  ++parent->child_count;
  return status_ok;
}

}  // namespace vek
