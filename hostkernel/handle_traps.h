/*
 * Host handle slots that the stand-in does not provide: each points at a
 * trap of its own that names the slot and stops.
 */
#ifndef VEK_HOSTKERNEL_HANDLE_TRAPS_H
#define VEK_HOSTKERNEL_HANDLE_TRAPS_H

#include <cstddef>

namespace hk {

void *handle_slot_trap(size_t slot);

}  // namespace hk

#endif
