/*
 * Callback handles: made for a routine with its environment and module,
 * found again by the host, released once.
 */
#include <gtest/gtest.h>

#include "host/services.h"
#include "hostkernel/callbacks.h"
#include "tests/support/module_session.h"

namespace {

// Only the address of this routine matters; the tests compare it and do not call it.
vek::status_t routine(void *, const char *, int32_t) { return 0; }

TEST(CallbackServices, HandlesLeadToTheirRoutineUntilReleased) {
  vektest::module_session ms;
  int env = 0;
  void *handle = nullptr;
  ASSERT_EQ(host_make_callback(reinterpret_cast<void *>(&routine), &handle, &env, ms.handle()),
            vek::status_ok);
  ASSERT_NE(handle, nullptr);
  // The record belongs to the host and is looked up by handle, so cb must not be used after the
  // handle is released below.
  const hk::callback *cb = hk::find_callback(handle);
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(cb->routine, reinterpret_cast<void *>(&routine));
  EXPECT_EQ(cb->environment, &env);
  EXPECT_EQ(cb->module_handle, ms.handle());
  EXPECT_EQ(hk::live_callbacks(), 1u);

  EXPECT_EQ(host_free_callback(handle), vek::status_ok);
  // From here the handle is only a value to look up: it finds nothing, and a second release must
  // report failure.
  EXPECT_EQ(hk::find_callback(handle), nullptr);
  EXPECT_EQ(hk::live_callbacks(), 0u);
  EXPECT_TRUE(vek::status_failed(host_free_callback(handle))) << "a handle is released once";
}

TEST(CallbackServices, NoRoutineNoHandle) {
  vektest::module_session ms;
  // The handle starts out non-null, pointing at itself, so the null check below proves that the
  // failing call cleared it.
  void *handle = &handle;
  EXPECT_TRUE(vek::status_failed(host_make_callback(nullptr, &handle, nullptr, ms.handle())));
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(hk::live_callbacks(), 0u);
}

}  // namespace
