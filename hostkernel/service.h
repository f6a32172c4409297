/*
 * Registering the stand-in's implementation of a host service.
 *
 * Each service is implemented once, as hk::NAME with the signature of the
 * prototype in host/services.h, and registered with HK_SERVICE(NAME) in the
 * same file.  The service tables (service_tables.cpp) put every registered
 * service in its (table, slot) of host/services.def; every other slot traps
 * with the service's name.
 */
#ifndef VEK_HOSTKERNEL_SERVICE_H
#define VEK_HOSTKERNEL_SERVICE_H

#include <type_traits>

#include "host/services.h"

namespace hk {

/* Adds a service implementation by name; called during static start-up. */
bool register_service(const char *name, void *function);

/* The registered implementation of a service, or null. */
void *find_service(const char *name);

}  // namespace hk

#define HK_SERVICE(name)                                                          \
  static_assert(std::is_same_v<decltype(&::name), decltype(&hk::name)>,           \
                "hk::" #name " must have the signature of its prototype");        \
  [[maybe_unused]] static const bool hk_registered_##name =                       \
      hk::register_service(#name, reinterpret_cast<void *>(&hk::name))

#endif
