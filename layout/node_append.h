/*
 * Growing layout trees: nodes come zero-filled from the node pool, the
 * memory pool at word 5 of an environment handle, and go with that pool.
 */
#ifndef VEK_LAYOUT_NODE_APPEND_H
#define VEK_LAYOUT_NODE_APPEND_H

#include <cstddef>
#include <cstdint>

#include "host/status.h"
#include "layout/layout_node.h"

namespace vek {

/* Allocation flags of nodes and of the texts and records they hold. */
constexpr uint32_t node_block_flags = 0x2006;

/* The node pool of an environment handle (its word 5). */
constexpr size_t environment_pool_word = 5;
inline void *node_pool(void *environment) {
  return static_cast<void **>(environment)[environment_pool_word];
}

/*
 * A new node of the kind: into the cell when it is empty, else as the last
 * child of the node in the cell.  0, or status_out_of_memory with the tree
 * unchanged.
 */
status_t node_append(layout_node **cell, int32_t kind, void *environment);

}  // namespace vek

#endif
