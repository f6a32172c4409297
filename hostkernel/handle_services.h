/*
 * The objects behind the host handle's journal, settings, national-language
 * and system service slots, as one session holds them, and the installing
 * of those slots into the host handle.
 */
#ifndef VEK_HOSTKERNEL_HANDLE_SERVICES_H
#define VEK_HOSTKERNEL_HANDLE_SERVICES_H

#include "host/named_pool.h"
#include "hostkernel/extensions.h"
#include "hostkernel/journal.h"
#include "hostkernel/nls_services.h"
#include "hostkernel/stack_walk.h"
#include "hostkernel/transcoder.h"

namespace hk {

class session;

struct host_handle_objects {
  journal_registry journals;
  transcoder_registry transcoders;
  nls_services nls;
  system_services system;
  extension_registry extensions;

  explicit host_handle_objects(session &s);
  host_handle_objects(const host_handle_objects &) = delete;
  host_handle_objects &operator=(const host_handle_objects &) = delete;

  /* Puts slots 2, 5, 6, 9, 14, 27 and 185 into the host handle (an array of
   * vek::host_handle_slot_count words). */
  void install(void **host_handle);
};

/* Host handle slot 6 (vek::handle_create_pool_fn). */
void *handle_create_pool(void *handle, const vek::named_pool_parameters *parameters,
                         void *journal, const char *name);

}  // namespace hk

#endif
