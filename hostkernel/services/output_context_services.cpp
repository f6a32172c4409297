/*
 * Output-delivery context services: the current context, and the context
 * a pool-destroy callback was registered under.
 */
#include "hostkernel/output_contexts.h"
#include "hostkernel/pool_hooks.h"
#include "hostkernel/service.h"
#include "hostkernel/session.h"

namespace hk {

vek::output_delivery_context *host_output_context(void *, void *) {
  return current_output_context(session::current());
}
HK_SERVICE(host_output_context);

vek::output_delivery_context *host_callback_output_context(void *, void *, void *registration,
                                                           void *) {
  const pool_destroy_registration *r =
      find_destroy_registration(session::current(), registration);
  return r ? r->context : nullptr;
}
HK_SERVICE(host_callback_output_context);

}  // namespace hk
