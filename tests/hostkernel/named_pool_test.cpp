/*
 * Named pools made through the host handle: blocks allocated and freed
 * through slots 3 and 4, everything gone with the release (slot 2).
 */
#include <cstring>

#include <gtest/gtest.h>

#include "frame/globals.h"
#include "host/host_vector.h"
#include "host/named_pool.h"
#include "hostkernel/pool.h"
#include "tests/support/module_session.h"

namespace {

// Makes a named pool through the host handle, which is read as an array of slots, and follows it
// from creation to release. The test uses the returned pointer both as an interface whose slots it
// calls and as an hk::pool whose counters it reads.
void *create_pool(const vek::named_pool_parameters *parameters, const char *name) {
  auto create = reinterpret_cast<vek::handle_create_pool_fn>(
      static_cast<void **>(vek_host_handle)[vek::handle_create_pool]);
  return create(vek_host_handle, parameters, nullptr, name);
}

TEST(NamedPools, BlocksComeAndGoThroughTheSlotsAndTheReleaseEndsThePool) {
  vektest::module_session ms;
  const vek::named_pool_parameters parameters{vek::named_pool_kind, 0, {}};
  // Missing parameters or a missing name give a null pool.
  EXPECT_EQ(create_pool(nullptr, "no parameters"), nullptr);
  EXPECT_EQ(create_pool(&parameters, nullptr), nullptr);

  void *pool = create_pool(&parameters, "vekhtlua pool");
  ASSERT_NE(pool, nullptr);
  auto *p = static_cast<hk::pool *>(pool);
  EXPECT_EQ(p->name, "vekhtlua pool");
  EXPECT_TRUE(ms.session().owns_pool(p));

  auto *a = static_cast<unsigned char *>(
      vek::interface_call<void *, int64_t, uint32_t>(pool, vek::named_pool_alloc, 256, 0x2));
  ASSERT_NE(a, nullptr);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(a[i], 0) << "flags 0x2 zero the block";
  void *b = vek::interface_call<void *, int64_t, uint32_t>(pool, vek::named_pool_alloc, 512, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(p->live_blocks, 2);
  // The size passed is 0, yet live_bytes falls from 768 to 512, so the count does not depend on
  // the caller's size.
  vek::interface_call<void, void *, int64_t, uint32_t>(pool, vek::named_pool_free, a, 0, 0x4);
  EXPECT_EQ(p->live_blocks, 1);
  EXPECT_EQ(p->live_bytes, 512);

  vek::interface_call<void>(pool, vek::named_pool_release);   /* b goes with it */
  // After the release p is only compared as an address and no longer read through.
  EXPECT_FALSE(ms.session().owns_pool(p));
}

}  // namespace
