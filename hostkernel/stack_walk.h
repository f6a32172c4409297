/*
 * The native stack walk behind the system service object (host handle
 * slot 185, word 19, slot 7): glibc's backtrace finds the frames, and each
 * is named as native_frame_text names it.
 */
#ifndef VEK_HOSTKERNEL_STACK_WALK_H
#define VEK_HOSTKERNEL_STACK_WALK_H

#include <cstdint>

#include "host/handle_services.h"

namespace hk {

/* Most frames a walk looks at, skipped ones included. */
constexpr int32_t stack_walk_depth = 512;

/* vek::system_walk_stack_fn: leaves out its own frame and then skip
 * frames (none for skip 0 or below, every one when skip reaches past the
 * stack), and gives at most limit frames (limit 0 or below: every frame)
 * to callback with state; a callback that returns nonzero ends the walk. */
void walk_native_stack(void *handle, int32_t limit, int32_t skip, vek::native_frame_fn callback,
                       void *state);

/* The system service object: word 19 leads to the table whose slot 7 is
 * walk_native_stack; every other word and slot traps. */
struct system_services {
  void *words[vek::system_services_word_count];
  void *table[vek::system_table_slot_count];
  system_services();
};

}  // namespace hk

#endif
