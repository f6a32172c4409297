#include "hostkernel/pool.h"

#include <cstdlib>
#include <cstring>

#include "hostkernel/session.h"

namespace hk {

/* The header in front of every block: the pool's chain and the size. */
struct pool_block {
  pool_block *prev;
  pool_block *next;
  pool *owner;
  int64_t size;
};
static_assert(sizeof(pool_block) % 16 == 0);

namespace {

pool_block *header_of(const void *block) {
  return static_cast<pool_block *>(const_cast<void *>(block)) - 1;
}

void *op_allocate(pool *p, int64_t size, uint32_t flags) { return p->allocate(size, flags); }

void op_free(pool *p, void *block, int64_t /*size*/, uint32_t /*flags*/) { p->free(block); }

void op_release(pool *p) { session::current().destroy_pool(p); }

}  // namespace

pool::pool(environment *env, std::string pool_name) : name(std::move(pool_name)) {
  owner = env;
  operations[0] = reinterpret_cast<void *>(&op_allocate);
  operations[1] = reinterpret_cast<void *>(&op_free);
  operations[2] = reinterpret_cast<void *>(&op_release);
  operations[3] = reinterpret_cast<void *>(&op_allocate);
  operations[4] = reinterpret_cast<void *>(&op_free);
}

pool::~pool() { clear(); }

void *pool::allocate(int64_t size, uint32_t flags) {
  if (size < 0 || size > pool_max_block) return nullptr;
  auto h = static_cast<pool_block *>(std::malloc(sizeof(pool_block) + static_cast<size_t>(size)));
  if (h == nullptr) return nullptr;
  h->owner = this;
  h->size = size;
  h->prev = nullptr;
  h->next = blocks;
  if (blocks) blocks->prev = h;
  blocks = h;
  live_bytes += size;
  ++live_blocks;
  ++total_allocations;
  if (live_bytes > peak_bytes) peak_bytes = live_bytes;
  void *block = h + 1;
  if (flags & pool_flag_zero) std::memset(block, 0, static_cast<size_t>(size));
  return block;
}

void pool::free(void *block) {
  if (block == nullptr) return;
  pool_block *h = header_of(block);
  if (h->owner != this) std::abort(); /* a block of another pool: a caller's fault */
  if (h->prev) h->prev->next = h->next; else blocks = h->next;
  if (h->next) h->next->prev = h->prev;
  live_bytes -= h->size;
  --live_blocks;
  std::free(h);
}

void *pool::reallocate(void *block, int64_t new_size, uint32_t flags) {
  if (block == nullptr) return allocate(new_size, flags);
  if (new_size < 0 || new_size > pool_max_block) return nullptr;
  pool_block *h = header_of(block);
  if (h->owner != this) std::abort();
  int64_t old_size = h->size;
  pool_block *prev = h->prev, *next = h->next;
  auto n = static_cast<pool_block *>(std::realloc(h, sizeof(pool_block) + static_cast<size_t>(new_size)));
  if (n == nullptr) return nullptr;
  if (prev) prev->next = n; else blocks = n;
  if (next) next->prev = n;
  n->size = new_size;
  live_bytes += new_size - old_size;
  if (live_bytes > peak_bytes) peak_bytes = live_bytes;
  void *result = n + 1;
  if ((flags & pool_flag_zero) && new_size > old_size)
    std::memset(static_cast<char *>(result) + old_size, 0, static_cast<size_t>(new_size - old_size));
  return result;
}

void pool::clear() {
  while (blocks) {
    pool_block *next = blocks->next;
    std::free(blocks);
    blocks = next;
  }
  live_bytes = 0;
  live_blocks = 0;
}

int64_t pool::block_size(const void *block) const {
  if (block == nullptr) return -1;
  pool_block *h = header_of(block);
  return h->owner == this ? h->size : -1;
}

}  // namespace hk
