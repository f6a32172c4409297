/*
 * Starting the print service: graph_launch hands the program, its
 * arguments and its environment to the launch extension and waits for the
 * program's end.
 */
#ifndef VEK_GRAPH_LAUNCH_H
#define VEK_GRAPH_LAUNCH_H

#include "host/status.h"

namespace vek {

/* Both lists end with a null; a null list counts as empty.  Texts are in
 * the session encoding. */
status_t graph_launch(const char *program, const char *const *arguments,
                      const char *const *environment);

/* Waits for events on a task (0 or the host handle: the current task). */
status_t host_task_wait(void *task, int32_t count, void *const *events, int64_t zero,
                        int32_t any, int64_t timeout_ms);

}  // namespace vek

#endif
