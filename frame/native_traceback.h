/*
 * The native traceback: the host walks the machine call stack and hands
 * each frame's text to a callback; kernel_native_traceback collects the
 * texts into a caller's buffer.
 */
#ifndef VEK_FRAME_NATIVE_TRACEBACK_H
#define VEK_FRAME_NATIVE_TRACEBACK_H

#include <cstdint>

#include "host/handle_services.h"

namespace vek {

/* What kernel_native_traceback keeps while the walk runs. */
struct traceback_state {
  char *write;                  /* where the next byte goes */
  int32_t remaining;            /* bytes left in the buffer */
  const char *separator;        /* null: none */
  int32_t separator_length;
  bool first_done;              /* a frame has been written */
  int32_t frames;               /* frames written */
  int32_t limit;                /* 0: none (the host applies the limit) */
};

/*
 * Writes the texts of the caller's frames into buffer (capacity bytes, no
 * NUL), skipping the first skip frames and giving at most limit frames,
 * separator between two frames when one is given (separator and a length
 * above 0).  *length_out, when given, receives the bytes written.  Without
 * a host handle the traceback is empty; a negative skip skips nothing, and
 * a skip past the stack gives an empty traceback.
 */
void kernel_native_traceback(int32_t limit, int32_t skip, char *buffer, int32_t capacity,
                             int32_t *length_out, const char *separator,
                             int32_t separator_length);

/* Asks the host to walk the caller's stack (leaving out skip frames below
 * the caller's) and to call callback(frame text, state) per frame. */
void kernel_walk_native_stack(int32_t limit, int32_t skip, native_frame_fn callback, void *state);

/* The callback of kernel_native_traceback; state is a traceback_state.
 * Returns 0. */
int32_t kernel_traceback_append(const char *frame_text, void *state);

}  // namespace vek

#endif
