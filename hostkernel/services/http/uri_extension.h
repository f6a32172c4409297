/*
 * jveuri, the host's URI extension: slot 11 makes a URI object from a
 * scheme code, a host and a port (host/http.h's uri_components); the
 * object's slot 9 writes it as "http://host:port" or "https://host:port"
 * into a pool ("[...]" around an IPv6 address, no ":port" for port 0), and
 * its slot 2 releases it.  A host that is not a plain host name or address
 * makes no object.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_HTTP_URI_EXTENSION_H
#define VEK_HOSTKERNEL_SERVICES_HTTP_URI_EXTENSION_H

#include <cstddef>
#include <memory>
#include <string>

#include "hostkernel/extensions.h"

namespace hk {

std::unique_ptr<host_extension> make_uri_extension();

/* URI objects not yet released. */
size_t live_uri_objects();

}  // namespace hk

#endif
