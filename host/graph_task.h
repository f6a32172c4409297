/*
 * Host tasks as the graph image's launch waits on them: host handle slot 11
 * gives the current task, and slot 14 of a task waits for named events.
 */
#ifndef VEK_HOST_GRAPH_TASK_H
#define VEK_HOST_GRAPH_TASK_H

#include <cstddef>
#include <cstdint>

#include "host/status.h"

namespace vek {

/* Host handle slot 11: the current task, or null. */
using handle_current_task_fn = void *(*)(void *handle);

enum task_slot : size_t {
  task_wait_events = 14,          /* task_wait_fn */
  task_slot_count = 16,
};

/* Waits for count events (any one when any is 1, all of them otherwise);
 * a timeout of -1 waits without a limit, else milliseconds.  The status
 * is the one the event was signalled with, of the first failing event. */
using task_wait_fn = status_t (*)(void *task, int32_t count, void *const *events, int64_t zero,
                                  uint8_t any, int64_t timeout_ms);

constexpr status_t status_task_unavailable = status_code(0x803FC009u);

}  // namespace vek

#endif
