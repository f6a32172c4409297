/*
 * Named pools, pool-destroy callbacks and the output-delivery contexts
 * they report, trace lines and allocation failures in the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/services.h"
#include "hostkernel/output_contexts.h"
#include "hostkernel/session.h"
#include "tests/support/module_session.h"

namespace {

// Follows named pools from lookup to destruction, together with the output-delivery context each
// destroy callback reports, and checks the log lines for traces and allocation failures. A
// callback registered on a pool is tied to the context open at that moment. When the pool is
// destroyed, on_destroy asks the host for that context and appends what it learns to a shared
// list, which the fixture empties before each test.
struct destroy_call {
  void *pool;
  vek::output_delivery_context *context;
  void *environment;
};
// Kept at file level because the callback is a plain function and its environment pointer is
// itself under test.
std::vector<destroy_call> destroy_calls;

void on_destroy(void *pool, void *registration, void *environment) {
  // The context has to be asked for while the callback runs; once the pool is gone the same
  // question gives null.
  destroy_calls.push_back(
      {pool, host_callback_output_context(nullptr, pool, registration, environment), environment});
}

class OutputContextServices : public ::testing::Test {
 protected:
  void SetUp() override { destroy_calls.clear(); }
  vektest::module_session ms;
  hk::session &s = ms.session();
};

TEST_F(OutputContextServices, ANamedPoolIsFoundByItsNameUntilItIsDestroyed) {
  void *first = nullptr, *again = nullptr, *other = nullptr;
  ASSERT_EQ(host_named_pool(nullptr, nullptr, "__QEL_DOCMAN", 12, 0, 0x1800, 0x4000, &first), 0);
  ASSERT_EQ(host_named_pool(nullptr, nullptr, "__QEL_DOCMAN", 12, 0, 0x1800, 0x4000, &again), 0);
  // The name has 13 characters but a length of 12 is passed, so the final X is not part of it and
  // the first pool is found.
  ASSERT_EQ(host_named_pool(nullptr, nullptr, "__QEL_DOCMANX", 12, 0, 0, 0, &other), 0);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first, other) << "the name is counted";
  ASSERT_EQ(host_named_pool(nullptr, nullptr, "OTHER", 5, 0, 0, 0, &other), 0);
  EXPECT_NE(first, other);
  EXPECT_TRUE(s.owns_pool(static_cast<hk::pool *>(first)));

  ASSERT_EQ(host_pool_destroy(first), 0);
  ASSERT_EQ(host_named_pool(nullptr, nullptr, "__QEL_DOCMAN", 12, 0, 0x1800, 0x4000, &again), 0);
  // Only ownership is checked, since a new pool may well be given the address of the destroyed
  // one.
  EXPECT_TRUE(s.owns_pool(static_cast<hk::pool *>(again)));
  EXPECT_TRUE(vek::status_failed(host_named_pool(nullptr, nullptr, "", 0, 0, 0, 0, &other)));
}

TEST_F(OutputContextServices, DestroyCallbacksRunInOrderWithTheContextCurrentAtRegistration) {
  void *named = nullptr;
  ASSERT_EQ(host_named_pool(nullptr, nullptr, "P", 1, 0, 0, 0, &named), 0);
  auto *block = static_cast<int *>(static_cast<hk::pool *>(named)->allocate(sizeof(int), 0x2));
  int env_a = 0, env_b = 0;
  void *handle_a = nullptr, *handle_b = nullptr;
  ASSERT_EQ(host_make_callback(reinterpret_cast<void *>(&on_destroy), &handle_a, &env_a,
                               ms.handle()), 0);
  ASSERT_EQ(host_make_callback(reinterpret_cast<void *>(&on_destroy), &handle_b, &env_b,
                               ms.handle()), 0);

  EXPECT_EQ(host_output_context(nullptr, nullptr), nullptr);
  vek::output_delivery_context *a = hk::open_output_context(s, nullptr);
  EXPECT_EQ(host_output_context(nullptr, nullptr), a);
  void *registration = nullptr;
  ASSERT_EQ(host_pool_on_destroy(named, &registration, 0, handle_a), 0);
  EXPECT_NE(registration, nullptr);
  // The context is closed long before the pool is destroyed, yet the first callback must still
  // report it.
  hk::close_output_context(s, a);
  EXPECT_EQ(host_output_context(nullptr, nullptr), nullptr);
  EXPECT_EQ(a->flags & vek::delivery_flag_linked, vek::delivery_flag_linked);
  vek::output_delivery_context *b = hk::open_output_context(s, nullptr);
  // This overwrites the first registration, so the lookup after the destruction uses the second
  // one.
  ASSERT_EQ(host_pool_on_destroy(named, &registration, 0, handle_b), 0);

  /* The callbacks see the pool's memory still there. */
  *block = 5;
  // Runs both callbacks, in the order they were registered, before it returns.
  ASSERT_EQ(host_pool_destroy(named), 0);
  ASSERT_EQ(destroy_calls.size(), 2u);
  EXPECT_EQ(destroy_calls[0].context, a);
  EXPECT_EQ(destroy_calls[0].environment, &env_a);
  EXPECT_EQ(destroy_calls[1].context, b);
  EXPECT_EQ(destroy_calls[1].pool, named);
  /* Once the pool is gone, its registrations name no context. */
  EXPECT_EQ(host_callback_output_context(nullptr, named, registration, nullptr), nullptr);
  EXPECT_TRUE(vek::status_failed(host_pool_on_destroy(named, &registration, 0, handle_a)));
  host_free_callback(handle_a);
  host_free_callback(handle_b);
}

TEST_F(OutputContextServices, TraceAndAllocationFailureLinesNameWhatTheyReport) {
  hk::host_class *c = s.objects().find("TEMPLATE", "TEMPLATE");
  ASSERT_NE(c, nullptr);
  // Emptied so that the three records counted below come from this test alone.
  s.log().clear();
  EXPECT_EQ(host_trace(&c->record, 0, 183, "%s", "Entered."), 0);
  // Without a class record, and with a number that has no known method, the line shows question
  // marks but keeps the number and the formatted text.
  EXPECT_EQ(host_trace(nullptr, 0, 9999, "%s %d", "step", 2), 0);
  host_alloc_failure(1016, 0);
  const auto &records = s.log().records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].text, "TRACE: TEMPLATE.TEMPLATE method store (183): Entered.");
  EXPECT_EQ(records[1].text, "TRACE: ? method ? (9999): step 2");
  EXPECT_EQ(records[2].text, "ERROR: Memory could not be allocated (code 1016, 0).");
}

}  // namespace
