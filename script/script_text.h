/*
 * Text records of a script object (the stored script name, the chunk
 * name): NUL-terminated texts in the object's memory pool, regrown when
 * too small.
 */
#ifndef VEK_SCRIPT_SCRIPT_TEXT_H
#define VEK_SCRIPT_SCRIPT_TEXT_H

#include <cstdint>

#include "host/object.h"

namespace vek {

/*
 * Makes room for capacity bytes: a buffer that is too small is freed and
 * one of exactly capacity bytes is allocated from pool.  False when it
 * cannot be had (the record is then empty, or capacity does not fit it).
 */
bool stored_text_reserve(void *pool, stored_text &text, int64_t capacity);

/* Stores pieces joined, with a NUL, growing the buffer to their length
 * plus extra when needed.  False when the buffer cannot be had. */
bool stored_text_set(void *pool, stored_text &text, int64_t extra, const char *const *pieces,
                     const int32_t *lengths, int count);

/* Frees the buffer (size unknown) and empties the record. */
void stored_text_free(void *pool, stored_text &text);

}  // namespace vek

#endif
