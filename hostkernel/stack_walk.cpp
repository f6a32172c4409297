#include "hostkernel/stack_walk.h"

#include <execinfo.h>

#include <algorithm>
#include <string>

#include "hostkernel/interface_traps.h"
#include "hostkernel/native_symbols.h"

namespace hk {

[[gnu::noinline]] void walk_native_stack(void *, int32_t limit, int32_t skip,
                                         vek::native_frame_fn callback, void *state) {
  if (callback == nullptr) return;
  void *frames[stack_walk_depth];
  int count = backtrace(frames, stack_walk_depth);
  /* The caller's frame is the one returning to where this function was
   * called from.  It is usually frames[1], after this function's own, but
   * a backtrace wrapped by an interposed library (a sanitizer's, say) puts
   * the wrapper's frame in front. */
  void *return_address = __builtin_extract_return_addr(__builtin_return_address(0));
  int caller = 1;
  for (int i = 0; i < count; ++i)
    if (frames[i] == return_address) {
      caller = i;
      break;
    }
  /* A skip past the stack gives no frame. */
  if (skip >= count - caller) return;
  int first = caller + std::max(skip, 0);
  int given = 0;
  for (int i = first; i < count; ++i) {
    if (limit > 0 && given >= limit) break;
    std::string text = native_frame_text(frames[i]);
    ++given;
    if (callback(text.c_str(), state) != 0) break;
  }
  asm volatile("" ::: "memory");
}

system_services::system_services() {
  fill_with_traps(words, vek::system_services_word_count, trapped_object::system_services);
  fill_with_traps(table, vek::system_table_slot_count, trapped_object::system_services);
  words[vek::system_services_table_word] = table;
  table[vek::system_walk_native_stack] = reinterpret_cast<void *>(&walk_native_stack);
}

}  // namespace hk
