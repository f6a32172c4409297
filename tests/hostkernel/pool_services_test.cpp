/*
 * Pool services: pools owned by an environment, reallocation that zeroes
 * the grown part, sizes that do not fit, and destruction.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "host/host_vector.h"
#include "host/services.h"
#include "hostkernel/session.h"
#include "tests/support/module_session.h"

namespace {

using alloc_fn = void *(*)(void *, int64_t, uint32_t);
using free_fn = void (*)(void *, void *, int64_t, uint32_t);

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
    p = static_cast<hk::pool *>(handle);
  }
  vektest::module_session ms;
  hk::session &s = ms.session();
  hk::environment *env = s.make_environment("script");
  void *handle = nullptr;
  hk::pool *p = nullptr;
};

TEST_F(PoolServices, APoolBelongsToItsEnvironment) {
  EXPECT_EQ(vek::interface_word(handle, vek::pool_environment), env);
  void *other = nullptr;
  ASSERT_EQ(host_pool_create(&other, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(vek::interface_word(other, vek::pool_environment), &s.default_environment());
}

TEST_F(PoolServices, GrowingZeroesTheNewPartAndKeepsTheOld) {
  auto *b = static_cast<unsigned char *>(pool_alloc(handle, 100, 0x2000));
  ASSERT_NE(b, nullptr);
  std::memset(b, 0xAB, 100);
  auto *g = static_cast<unsigned char *>(host_pool_realloc(handle, b, 100, 300, 2));
  ASSERT_NE(g, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(g[i], 0xAB) << i;
  for (int i = 100; i < 300; ++i) ASSERT_EQ(g[i], 0) << i;
  EXPECT_EQ(p->live_bytes, 300);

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
  for (int64_t size : {INT64_MAX, INT64_MIN, int64_t{-1}, (int64_t{1} << 40) + 1}) {
    EXPECT_EQ(host_pool_realloc(handle, b, 16, size, 2), nullptr) << size;
    EXPECT_EQ(pool_alloc(handle, size, 0), nullptr) << size;
  }
  EXPECT_EQ(b[0], 7);  /* the block is untouched */
  EXPECT_EQ(p->live_bytes, 16);
  EXPECT_EQ(host_pool_realloc(nullptr, b, 16, 32, 0), nullptr);
}

TEST_F(PoolServices, DestroyFreesEverythingOnce) {
  pool_alloc(handle, 1000, 0);
  pool_alloc(handle, 24, 2);
  EXPECT_EQ(host_pool_destroy(handle), 0);
  EXPECT_FALSE(s.owns_pool(p));
  EXPECT_LT(host_pool_destroy(handle), 0);
  EXPECT_LT(host_pool_destroy(&s.default_pool()), 0);
  EXPECT_TRUE(s.owns_pool(&s.default_pool()));
}

}  // namespace
