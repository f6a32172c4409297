/*
 * The national-language service object behind host handle slot 27: it
 * makes transcoders from UTF-16 to an encoding (slot 16) and answers the
 * session encoding id (slot 78).  Its other slots trap.
 */
#ifndef VEK_HOSTKERNEL_NLS_SERVICES_H
#define VEK_HOSTKERNEL_NLS_SERVICES_H

#include <cstdint>

#include "host/handle_services.h"

namespace hk {

struct nls_services {
  void *slots[vek::nls_service_slot_count];   /* must stay first */
  int32_t session_encoding;

  explicit nls_services(int32_t session_encoding);
};

}  // namespace hk

#endif
