#ifndef VEK_EXPLORER_LAUNCHER_H
#define VEK_EXPLORER_LAUNCHER_H

#include "host/command.h"
#include "host/status.h"

namespace vek {

/* The command entry: (context, unused, command record, detail) -> status. */
status_t vektree_command(void *context, void *unused, explorer_command *command, void *detail);

}  // namespace vek

#endif
