/*
 * jvels, the host's launch extension (host/launch.h): its "launch" entry
 * starts a program from a launch record and hands back a process handle
 * that owns the record's named event.  The event watches the process: a
 * wait on a block bound to it completes once the program has been reaped,
 * with the status that names how it ended; the program's output (at most
 * vek::launch_output_limit bytes) goes to the log then, once.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_LAUNCH_LAUNCH_EXTENSION_H
#define VEK_HOSTKERNEL_SERVICES_LAUNCH_LAUNCH_EXTENSION_H

#include <cstddef>
#include <memory>

#include "hostkernel/extensions.h"

namespace hk {

std::unique_ptr<host_extension> make_launch_extension();

/* Process handles not yet released in this session. */
size_t live_launch_processes();

}  // namespace hk

#endif
