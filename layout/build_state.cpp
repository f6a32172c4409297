/*
 * Keeps a stack of open region statements for a layout being compiled. push_open_region begins the
 * state on first use, while pop_open_region only works on a state that exists. Popped entries go
 * to a spare list, which is used before the pool is asked for more.
 */
#include "layout/build_state.h"

#include "layout/node_append.h"
#include "script/host_pool.h"

namespace vek {

void forget_layout_trees(layout_instance &layout) {
  layout.root = layout.current = layout.entry_list = nullptr;
  layout.page_header = layout.page_footer = layout.by_group = nullptr;
  layout.saved_current = nullptr;
  layout.building = nullptr;
}

build_state *layout_build_state(layout_instance &layout, void *environment) {
  if (layout.building == nullptr)
    layout.building = static_cast<build_state *>(
        pool_allocate(node_pool(environment), sizeof(build_state), node_block_flags));
  return layout.building;
}

status_t push_open_region(layout_instance &layout, void *environment, int32_t action) {
  build_state *state = layout_build_state(layout, environment);
  if (state == nullptr) return status_out_of_memory;
  open_region *entry = state->spare;
  if (entry != nullptr) {
    // below links the spare list as well, so it is read before the entry is overwritten.
    state->spare = entry->below;
  } else {
    entry = static_cast<open_region *>(
        pool_allocate(node_pool(environment), sizeof(open_region), node_block_flags));
    if (entry == nullptr) return status_out_of_memory;
  }
  *entry = open_region{action, layout.current, state->top};
  state->top = entry;
  layout.saved_current = layout.current;
  return status_ok;
}

bool pop_open_region(layout_instance &layout, int32_t action) {
  build_state *state = layout.building;
  // A mismatch returns before anything has changed, so the open regions stay as they were.
  if (state == nullptr || state->top == nullptr || state->top->action != action) return false;
  open_region *entry = state->top;
  state->top = entry->below;
  layout.current = entry->saved;
  // saved_current follows the region that is now innermost, and is null once none is open.
  layout.saved_current = state->top ? state->top->saved : nullptr;
  entry->below = state->spare;
  state->spare = entry;
  return true;
}

}  // namespace vek
