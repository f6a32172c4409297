/*
 * What a session keeps about its pools beyond the pools themselves: the
 * named pools (found or made by name, one per session) and the callbacks
 * to call before a pool's memory goes.
 *
 * A destroy callback is called with (pool, its registration, the
 * callback's environment); host_callback_output_context reads the
 * output-delivery context that was current when it was registered from
 * that registration.  Callbacks run when a pool is destroyed by
 * host_pool_destroy, in the order they were registered; pools that go
 * with the session call none (the modules have ended by then).
 */
#ifndef VEK_HOSTKERNEL_POOL_HOOKS_H
#define VEK_HOSTKERNEL_POOL_HOOKS_H

#include <string_view>

#include "host/output_context.h"

namespace hk {

class session;
struct pool;

struct pool_destroy_registration {
  pool *target;
  void *callback;                               /* a host_make_callback handle */
  vek::output_delivery_context *context;        /* current when registered */
};

pool *find_named_pool(session &s, std::string_view name);
void name_pool(session &s, std::string_view name, pool *p);

pool_destroy_registration *add_destroy_callback(session &s, pool *p, void *callback);
/* The registration if it is one of the session's live ones, else null. */
const pool_destroy_registration *find_destroy_registration(session &s, const void *registration);

/* Calls the pool's destroy callbacks, forgets the pool's name and
 * registrations, then destroys the pool (what host_pool_destroy does). */
void destroy_pool_with_callbacks(session &s, pool *p);

}  // namespace hk

#endif
