/*
 * Blocks of host memory pools, through the pool's own operations: word 0
 * allocates (pool, size, flags), word 1 frees (pool, block, size, flags).
 */
#ifndef VEK_SCRIPT_HOST_POOL_H
#define VEK_SCRIPT_HOST_POOL_H

#include <cstdint>

#include "host/host_vector.h"
#include "host/object.h"

namespace vek {

/* Allocation flags. */
constexpr uint32_t pool_zero_fill = 0x2;
constexpr uint32_t pool_size_unknown = 0x4;     /* on free: the size is not given */
constexpr uint32_t pool_state_block = 0x2000;   /* a block of a script state */
constexpr uint32_t pool_text_block = 0x2004;    /* a text buffer of a script object */

constexpr size_t pool_allocate_slot = 0;
constexpr size_t pool_free_slot = 1;

inline void *pool_allocate(void *pool, int64_t size, uint32_t flags) {
  return interface_call<void *, int64_t, uint32_t>(pool, pool_allocate_slot, size, flags);
}

inline void pool_free(void *pool, void *block, int64_t size, uint32_t flags) {
  interface_call<void, void *, int64_t, uint32_t>(pool, pool_free_slot, block, size, flags);
}

/* The memory pool an object lives in (its word 2). */
inline void *object_pool(void *object) { return static_cast<host_object *>(object)->pool; }

}  // namespace vek

#endif
