/*
 * Named memory pools, made through the host handle (slot 6).  A named pool
 * is a memory pool (host/host_vector.h): slot 2 releases it with every
 * block still in it, slot 3 allocates, slot 4 frees.
 */
#ifndef VEK_HOST_NAMED_POOL_H
#define VEK_HOST_NAMED_POOL_H

#include <cstddef>
#include <cstdint>

namespace vek {

/* Parameters of handle_create_pool: the kind (1) first, the rest zero. */
struct named_pool_parameters {
  uint32_t kind;
  uint32_t zero0;
  uint64_t zero1[2];
};
static_assert(sizeof(named_pool_parameters) == 24);

constexpr uint32_t named_pool_kind = 1;

/* Host handle slot 6: (handle, parameters, journal or null, name) -> pool,
 * or null. */
using handle_create_pool_fn = void *(*)(void *handle, const named_pool_parameters *parameters,
                                        void *journal, const char *name);

enum named_pool_slot : size_t {
  named_pool_release = 2,
  named_pool_alloc = 3,          /* named_pool_alloc_fn */
  named_pool_free = 4,           /* named_pool_free_fn */
};

/* flags: 0x2 zero-fills the block.  Freeing: size may be 0 with flags 0x4
 * (size not given). */
using named_pool_alloc_fn = void *(*)(void *pool, int64_t size, uint32_t flags);
using named_pool_free_fn = void (*)(void *pool, void *block, int64_t size, uint32_t flags);

}  // namespace vek

#endif
