/*
 * What the reduce actions keep while a layout compiles: the page, by-group,
 * header and footer regions open, each with the node that was current
 * when it began, and whether the statement being compiled has made its
 * cell.  Kept in the node pool and begun on first use.
 */
#ifndef VEK_LAYOUT_BUILD_STATE_H
#define VEK_LAYOUT_BUILD_STATE_H

#include <cstdint>

#include "host/status.h"
#include "layout/instance.h"

namespace vek {

/* A region statement still open: the action that opened it (16 to 20) and
 * the node current before it. */
struct open_region {
  int32_t action;
  layout_node *saved;
  open_region *below;
};

struct build_state {
  open_region *top;
  open_region *spare;                /* popped entries, used again */
  bool statement_cell;               /* a cell option of this statement made its cell */
};

/* Drops the layout's trees and build state (their memory goes with the
 * node pool): what a load or a compile starts from. */
void forget_layout_trees(layout_instance &layout);

/* The layout's build state, begun when it has none; null when the node
 * pool has no room. */
build_state *layout_build_state(layout_instance &layout, void *environment);

/* Opens a region statement of action, saving the current node. */
status_t push_open_region(layout_instance &layout, void *environment, int32_t action);
/* Closes the innermost open region statement when it is of action, making
 * the node saved with it current again; false when it is of another
 * action or none is open. */
bool pop_open_region(layout_instance &layout, int32_t action);

}  // namespace vek

#endif
