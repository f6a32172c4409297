/*
 * Memory pools.  A pool is a host interface object: its leading words are
 * its operations (0 allocate, 1 free, 2 release, 3 allocate, 4 free), word 5
 * is the environment that owns it.  Every block carries its size, so a free
 * with an unknown size (flags 4) works, and every pool counts its live bytes
 * so that tests can show that nothing leaks.  A pool keeps some of the
 * small blocks freed to it for its next blocks of their size, as a pool
 * that carves its blocks from larger ones does.
 */
#ifndef VEK_HOSTKERNEL_POOL_H
#define VEK_HOSTKERNEL_POOL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hk {

struct environment;

/* Allocation flags. */
constexpr uint32_t pool_flag_zero = 0x2;          /* zero-fill (also the grown part) */
constexpr uint32_t pool_flag_size_unknown = 0x4;  /* on free: the size is not given */

struct pool_block;

/* The words a module reads. */
struct pool_interface {
  void *operations[5];      /* words 0 to 4 */
  environment *owner;       /* word 5 */
};
static_assert(offsetof(pool_interface, owner) == 5 * 8);

struct pool : pool_interface {
  /* the stand-in's own fields */
  std::string name;
  pool_block *blocks = nullptr;
  int64_t live_bytes = 0;
  int64_t live_blocks = 0;
  int64_t peak_bytes = 0;
  int64_t total_allocations = 0;
  /* Freed blocks kept for reuse, one chain per size class (pool.cpp). */
  std::vector<pool_block *> spares;
  int64_t spare_bytes = 0;

  explicit pool(environment *owner, std::string name = {});
  ~pool();
  pool(const pool &) = delete;
  pool &operator=(const pool &) = delete;

  void *allocate(int64_t size, uint32_t flags);
  void free(void *block);
  void *reallocate(void *block, int64_t new_size, uint32_t flags);
  /* Frees every block still alive. */
  void clear();
  /* The size of a block of this pool, or -1. */
  int64_t block_size(const void *block) const;

 private:
  /* Keeps a freed block as a spare, or frees it. */
  void keep_or_free(pool_block *h);
};

/* Largest single block a pool hands out. */
constexpr int64_t pool_max_block = int64_t{1} << 40;

}  // namespace hk

#endif
