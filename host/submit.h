/*
 * Code submission: the records through which a module hands code to the
 * host, and the line handler through which the host shows each line of it
 * as it runs.
 */
#ifndef VEK_HOST_SUBMIT_H
#define VEK_HOST_SUBMIT_H

#include <cstddef>
#include <cstdint>

#include "host/status.h"

namespace vek {

/* The routine behind a line handler's callback handle: (the callback's
 * environment, the line, its length) -> status.  The line is NUL-terminated
 * as well. */
using submit_line_fn = status_t (*)(void *environment, const char *line, int32_t length);

/* Where the host sends each line of submitted code as it runs it. */
struct submit_line_handler {
  void *callback;     /* a callback handle (host_make_callback) of a submit_line_fn,
                         or null: the host's own way, the line is written to the log */
  void *reserved;
};
static_assert(sizeof(submit_line_handler) == 16);

/* The field of host_submit_set that installs the line handler. */
constexpr int32_t submit_field_line_handler = 2;

/* A buffer of code that host_submit_line made and host_submit_buffer
 * queues; the host owns it. */
struct submit_buffer {
  const char *text;       /* the host's copy of the code */
  int32_t length;
  int32_t reserved;
  int32_t *line_limit;    /* the longest line the host takes from the buffer */
};
static_assert(sizeof(submit_buffer) == 24);
static_assert(offsetof(submit_buffer, line_limit) == 16);

}  // namespace vek

#endif
