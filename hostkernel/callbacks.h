/*
 * Callback handles: what host_make_callback made for a module's routine.
 * The host calls the routine with the arguments that the service taking
 * the handle names, the handle's environment among them.
 */
#ifndef VEK_HOSTKERNEL_CALLBACKS_H
#define VEK_HOSTKERNEL_CALLBACKS_H

#include <cstddef>

namespace hk {

struct callback {
  void *routine;
  void *environment;
  void *module_handle;
};

/* The callback behind a handle of the current session, or null. */
const callback *find_callback(void *handle);

/* Handles of the current session not yet released. */
size_t live_callbacks();

}  // namespace hk

#endif
