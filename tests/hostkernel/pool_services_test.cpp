/*
 * Pool services: pools owned by an environment, reallocation that zeroes
 * the grown part, sizes that do not fit, and destruction.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/host_vector.h"
#include "host/services.h"
#include "hostkernel/session.h"
#include "tests/support/module_session.h"

namespace {

using alloc_fn = void *(*)(void *, int64_t, uint32_t);
using free_fn = void (*)(void *, void *, int64_t, uint32_t);

// The pool carries its own functions: word 0 allocates and word 1 frees. Calling through the words
// tests the same entry points that code holding only the handle would use.
void *pool_alloc(void *p, int64_t size, uint32_t flags) {
  return reinterpret_cast<alloc_fn>(vek::interface_word(p, 0))(p, size, flags);
}
void pool_free(void *p, void *block, int64_t size, uint32_t flags) {
  reinterpret_cast<free_fn>(vek::interface_word(p, 1))(p, block, size, flags);
}

class PoolServices : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host_pool_create(&handle, 512000, 256000, 0, env), 0);
    // The handle is the pool object itself, which is why the tests can read its counters through
    // this pointer.
    p = static_cast<hk::pool *>(handle);
  }
  vektest::module_session ms;
  // The order of these members matters. They are initialised from top to bottom, so the session
  // must come before the environment made from it, and both exist before SetUp creates the pool.
  hk::session &s = ms.session();
  hk::environment *env = s.make_environment("script");
  void *handle = nullptr;
  hk::pool *p = nullptr;
};

TEST_F(PoolServices, APoolBelongsToItsEnvironment) {
  EXPECT_EQ(vek::interface_word(handle, vek::pool_environment), env);
  void *other = nullptr;
  // Without an environment the pool goes to the session's default one. Sizes of zero are accepted
  // here too.
  ASSERT_EQ(host_pool_create(&other, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(vek::interface_word(other, vek::pool_environment), &s.default_environment());
}

TEST_F(PoolServices, GrowingZeroesTheNewPartAndKeepsTheOld) {
  auto *b = static_cast<unsigned char *>(pool_alloc(handle, 100, 0x2000));
  ASSERT_NE(b, nullptr);
  std::memset(b, 0xAB, 100);
  // The caller passes the old size along with the new one. The pattern shows that bytes 0 to 99
  // are kept, and the zeros that bytes 100 to 299 were cleared.
  auto *g = static_cast<unsigned char *>(host_pool_realloc(handle, b, 100, 300, 2));
  ASSERT_NE(g, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(g[i], 0xAB) << i;
  for (int i = 100; i < 300; ++i) ASSERT_EQ(g[i], 0) << i;
  // The count follows the current size only: 300, not 100 + 300, because the old block no longer
  // counts.
  EXPECT_EQ(p->live_bytes, 300);

  // The result replaces g, as the block may have moved. Shrinking keeps the first 40 bytes, so
  // index 39 is the last one that can be checked.
  g = static_cast<unsigned char *>(host_pool_realloc(handle, g, 300, 40, 0));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g[39], 0xAB);
  EXPECT_EQ(p->live_bytes, 40);
  pool_free(handle, g, 40, 0);
  EXPECT_EQ(p->live_bytes, 0);
  EXPECT_EQ(p->live_blocks, 0);
}

TEST_F(PoolServices, SizesThatDoNotFitAreRefused) {
  auto *b = static_cast<unsigned char *>(pool_alloc(handle, 16, 2));
  ASSERT_NE(b, nullptr);
  b[0] = 7;
  // The list holds both ends of the 64-bit range, a plain negative, and a size just above 2^40
  // that is a valid number yet still refused. Rounding up INT64_MAX would overflow, so a size has
  // to be checked before any arithmetic on it.
  for (int64_t size : {INT64_MAX, INT64_MIN, int64_t{-1}, (int64_t{1} << 40) + 1}) {
    EXPECT_EQ(host_pool_realloc(handle, b, 16, size, 2), nullptr) << size;
    EXPECT_EQ(pool_alloc(handle, size, 0), nullptr) << size;
  }
  EXPECT_EQ(b[0], 7);  /* the block is untouched */
  EXPECT_EQ(p->live_bytes, 16);
  EXPECT_EQ(host_pool_realloc(nullptr, b, 16, 32, 0), nullptr);
}

TEST_F(PoolServices, DestroyFreesEverythingOnce) {
  // Neither block is freed first, so destroying the pool has to release them.
  pool_alloc(handle, 1000, 0);
  pool_alloc(handle, 24, 2);
  EXPECT_EQ(host_pool_destroy(handle), 0);
  // The pool is gone by now, so p serves only as an address to look up and must not be read
  // through.
  EXPECT_FALSE(s.owns_pool(p));
  EXPECT_LT(host_pool_destroy(handle), 0);
  // The default pool belongs to the session and cannot be destroyed this way. The refusal leaves
  // it owned as before.
  EXPECT_LT(host_pool_destroy(&s.default_pool()), 0);
  EXPECT_TRUE(s.owns_pool(&s.default_pool()));
}

}  // namespace

namespace {

/* A freed small block may serve the pool's next block of its size: such a
 * block still comes zero-filled when asked, grows keeping its bytes, and
 * counts as live only while it is; destroying the pool frees the spares. */
TEST_F(PoolServices, AFreedBlockServesTheNextOfItsSizeAsANewOne) {
  struct Case {
    int64_t first, second;
  };
  // Several pairs differ by a few bytes but share a size when rounded up to 16: 2545 and 2560 both
  // give 2560, and 4081 and 4096 both give 4096. A spare block may then serve a request of another
  // size.
  const Case cases[] = {{2560, 2560}, {2560, 2550}, {2545, 2560}, {100, 97},
                        {4096, 4081}, {0, 1},       {5000, 5000}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.first);
    auto *b = static_cast<unsigned char *>(pool_alloc(handle, c.first, 0));
    ASSERT_NE(b, nullptr);
    // The block is dirtied before it is freed, so the zero check below would find 0xAB if a reused
    // block were handed out without clearing.
    std::memset(b, 0xAB, static_cast<size_t>(c.first));
    pool_free(handle, b, c.first, 0);
    EXPECT_EQ(p->live_bytes, 0);
    EXPECT_EQ(p->live_blocks, 0);

    auto *z = static_cast<unsigned char *>(pool_alloc(handle, c.second, 2));
    ASSERT_NE(z, nullptr);
    for (int64_t i = 0; i < c.second; ++i) ASSERT_EQ(z[i], 0) << i;
    EXPECT_EQ(p->live_bytes, c.second);
    // The size on record must be the one asked for this time. A block freed at 2560 and taken
    // again for 2550 has to report 2550, or growing it would keep the wrong number of bytes.
    EXPECT_EQ(p->block_size(z), c.second);
    std::memset(z, 0xCD, static_cast<size_t>(c.second));
    auto *g = static_cast<unsigned char *>(host_pool_realloc(handle, z, c.second, c.second + 3000, 2));
    ASSERT_NE(g, nullptr);
    for (int64_t i = 0; i < c.second; ++i) ASSERT_EQ(g[i], 0xCD) << i;
    for (int64_t i = c.second; i < c.second + 3000; ++i) ASSERT_EQ(g[i], 0) << i;
    pool_free(handle, g, c.second + 3000, 0);
    EXPECT_EQ(p->live_bytes, 0);
  }
  /* Blocks taken while others of their size wait are blocks of their own. */
  std::vector<unsigned char *> blocks;
  for (int i = 0; i < 300; ++i) {
    blocks.push_back(static_cast<unsigned char *>(pool_alloc(handle, 2560, 0)));
    ASSERT_NE(blocks.back(), nullptr);
    // Only the low byte of i is stored, so block 256 holds 0 again, and the check below masks i in
    // the same way. Neighbouring blocks still differ.
    std::memset(blocks.back(), i, 2560);
  }
  // Freeing every second block leaves 150 spares between blocks in use. Taking 150 again must
  // neither hand out one block twice nor touch the odd ones.
  for (int i = 0; i < 300; i += 2) pool_free(handle, blocks[static_cast<size_t>(i)], 2560, 0);
  for (int i = 0; i < 300; i += 2) {
    blocks[static_cast<size_t>(i)] = static_cast<unsigned char *>(pool_alloc(handle, 2560, 0));
    std::memset(blocks[static_cast<size_t>(i)], i, 2560);
  }
  for (int i = 0; i < 300; ++i)
    for (int at : {0, 2559}) ASSERT_EQ(blocks[static_cast<size_t>(i)][at], i & 0xFF) << i;
  EXPECT_EQ(p->live_blocks, 300);
  EXPECT_EQ(p->live_bytes, 300 * 2560);
  // All 300 blocks are still live here, so the pool is destroyed while full.
  EXPECT_EQ(host_pool_destroy(handle), 0);
}

}  // namespace
