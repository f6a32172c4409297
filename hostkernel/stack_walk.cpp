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
  /* frames[0] is this function. */
  int count = backtrace(frames, stack_walk_depth);
  int first = 1 + std::max(skip, 0);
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
