/*
 * The host's version text.
 */
#include "hostkernel/service.h"

namespace hk {

/* The release field (8 characters, blank-padded), then the host's name. */
const char *host_version_string(void) { return "1.1     vekhost stand-in host kernel"; }
HK_SERVICE(host_version_string);

}  // namespace hk
