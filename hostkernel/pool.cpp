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

/*
 * Spare blocks.  A script state allocates and frees blocks of a few sizes
 * over and over (a table's nodes, say), which malloc serves slowly past its
 * own small sizes.  So a freed block of at most spare_largest bytes goes on
 * the pool's chain for its size class (spare_class bytes wide) while the
 * pool keeps less than spare_limit bytes so, and the next block of that
 * class is taken from there.  Such a block is always made at its class's
 * full size, so that every block of a class fits every size of it.  Under
 * the address sanitizer nothing is kept: it must see every free.
 */
#if defined(__SANITIZE_ADDRESS__)
constexpr bool keep_spares = false;
#else
constexpr bool keep_spares = true;
#endif
constexpr int64_t spare_largest = 4096;
constexpr int64_t spare_class = 16;
constexpr int64_t spare_limit = 1024 * 1024;

size_t spare_class_of(int64_t size) { return static_cast<size_t>((size + spare_class - 1) / spare_class); }

/* The bytes behind the header of a block of size bytes. */
size_t room_for(int64_t size) {
  if (size <= spare_largest) return spare_class_of(size) * spare_class;
  return static_cast<size_t>(size);
}

/* The operations take the pool as the untyped word callers hand them. */
void *op_allocate(void *p, int64_t size, uint32_t flags) {
  return static_cast<pool *>(p)->allocate(size, flags);
}

void op_free(void *p, void *block, int64_t /*size*/, uint32_t /*flags*/) {
  static_cast<pool *>(p)->free(block);
}

void op_release(void *p) { session::current().destroy_pool(static_cast<pool *>(p)); }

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
  pool_block *h = nullptr;
  const size_t spare = spare_class_of(size);
  if (size <= spare_largest && spare < spares.size() && spares[spare] != nullptr) {
    h = spares[spare];
    spares[spare] = h->next;
    spare_bytes -= static_cast<int64_t>(room_for(size));
  } else {
    h = static_cast<pool_block *>(std::malloc(sizeof(pool_block) + room_for(size)));
    if (h == nullptr) return nullptr;
  }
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
  keep_or_free(h);
}

void pool::keep_or_free(pool_block *h) {
  const int64_t room = static_cast<int64_t>(room_for(h->size));
  if (!keep_spares || h->size > spare_largest || spare_bytes + room > spare_limit) {
    std::free(h);
    return;
  }
  const size_t spare = spare_class_of(h->size);
  if (spares.size() <= spare) spares.resize(spare + 1, nullptr);
  h->next = spares[spare];
  spares[spare] = h;
  spare_bytes += room;
}

void *pool::reallocate(void *block, int64_t new_size, uint32_t flags) {
  if (block == nullptr) return allocate(new_size, flags);
  if (new_size < 0 || new_size > pool_max_block) return nullptr;
  pool_block *h = header_of(block);
  if (h->owner != this) std::abort();
  int64_t old_size = h->size;
  pool_block *prev = h->prev, *next = h->next;
  auto n = static_cast<pool_block *>(std::realloc(h, sizeof(pool_block) + room_for(new_size)));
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
  for (pool_block *&chain : spares) {
    while (chain) {
      pool_block *next = chain->next;
      std::free(chain);
      chain = next;
    }
  }
  spare_bytes = 0;
  live_bytes = 0;
  live_blocks = 0;
}

int64_t pool::block_size(const void *block) const {
  if (block == nullptr) return -1;
  pool_block *h = header_of(block);
  return h->owner == this ? h->size : -1;
}

}  // namespace hk
