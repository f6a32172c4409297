/*
 * The service stubs: a probe put in a slot of the stand-in's tables sees the
 * out-of-band table and slot, every argument as the caller passed it, and
 * its result reaches the caller unchanged; only the table's flag byte is set.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <vector>

#include "host/services.h"
#include "hostkernel/service_tables.h"
#include "tests/support/module_session.h"

extern "C" {
void vektest_probe_entry();
extern uint64_t vektest_probe_r10;
extern uint64_t vektest_probe_rax;
void hk_service_trap();
}

namespace {

struct probe_seen {
  long a, b, c, d, e, f, g, h;   /* six in registers, two on the stack */
  double x0, x7, x8;             /* xmm0, xmm7 and one on the stack */
};
probe_seen seen;

/* The probe's body: a mix of integer, xmm and stack arguments. */
extern "C" double vektest_probe_body(long a, double x0, long b, long c, double x1, double x2,
                                     double x3, double x4, double x5, double x6, double x7,
                                     long d, long e, long f, long g, double x8, long h) {
  seen = {a, b, c, d, e, f, g, h, x0, x7, x8};
  return x0 + x1 + x2 + x3 + x4 + x5 + x6 + x7 + x8 + static_cast<double>(a + h);
}

using probe_fn = double (*)(long, double, long, long, double, double, double, double, double,
                            double, double, long, long, long, long, double, long);

class ServiceStub : public ::testing::Test {
 protected:
  /* host_timer_elapsed is table 1, slot 123; host_log_put_text 30/136. */
  void put_probe(int table, int slot) {
    ms.session().services().set(table, slot, reinterpret_cast<void *>(&vektest_probe_entry));
    std::memset(ms.session().services().flags(), 0, hk::service_tables::table_count);
  }
  vektest::module_session ms;
};

TEST_F(ServiceStub, PassesArgumentsAndResultThroughUnchanged) {
  put_probe(1, 123);
  auto stub = reinterpret_cast<probe_fn>(reinterpret_cast<void *>(&host_timer_elapsed));
  double r = stub(1, 0.5, 2, 3, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.25, 4, 5, 6, 7, 8.5, 8);
  EXPECT_EQ(vektest_probe_r10, (1u << 16) | 123u);
  EXPECT_EQ(seen.a, 1);
  EXPECT_EQ(seen.b, 2);
  EXPECT_EQ(seen.c, 3);
  EXPECT_EQ(seen.d, 4);
  EXPECT_EQ(seen.e, 5);
  EXPECT_EQ(seen.f, 6);
  EXPECT_EQ(seen.g, 7);
  EXPECT_EQ(seen.h, 8);
  EXPECT_EQ(seen.x0, 0.5);
  EXPECT_EQ(seen.x7, 7.25);
  EXPECT_EQ(seen.x8, 8.5);
  EXPECT_DOUBLE_EQ(r, 0.5 + 1 + 2 + 3 + 4 + 5 + 6 + 7.25 + 8.5 + 9);
}

TEST_F(ServiceStub, SetsOnlyItsTablesFlagByte) {
  put_probe(30, 136);
  auto stub = reinterpret_cast<probe_fn>(reinterpret_cast<void *>(&host_log_put_text));
  stub(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const uint8_t *flags = ms.session().services().flags();
  for (int t = 0; t < hk::service_tables::table_count; ++t)
    EXPECT_EQ(flags[t], t == 30 ? 1 : 0) << "table " << t;
  EXPECT_EQ(vektest_probe_r10, (30u << 16) | 136u);
}

/* A variadic callee behind a variadic stub: rax still counts the vector
 * registers, and the va_list sees every argument. */
std::vector<double> variadic_seen;
extern "C" int variadic_body(int count, ...) {
  va_list args;
  va_start(args, count);
  variadic_seen.clear();
  for (int i = 0; i < count; ++i) variadic_seen.push_back(va_arg(args, double));
  va_end(args);
  return count * 10;
}

TEST_F(ServiceStub, KeepsAVariadicCallIntact) {
  ms.session().services().set(0, 144, reinterpret_cast<void *>(&variadic_body));
  auto stub = reinterpret_cast<int (*)(int, ...)>(reinterpret_cast<void *>(&host_set_message_inserts));
  int r = stub(10, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0);
  EXPECT_EQ(r, 100);
  EXPECT_EQ(variadic_seen, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(ServiceStub, TheVariadicVectorCountReachesTheService) {
  put_probe(0, 144);
  auto stub = reinterpret_cast<void (*)(int, ...)>(reinterpret_cast<void *>(&host_set_message_inserts));
  stub(3, 1.0, 2.0, 3.0);
  EXPECT_EQ(vektest_probe_rax & 0xFF, 3u);
}

TEST(ServiceTables, EveryServiceOfTheListHasASlot) {
  const auto &all = hk::service_tables::all();
  EXPECT_EQ(all.size(), 170u);
  for (const auto &s : all) {
    const hk::service_info *found = hk::service_tables::lookup(s.table, s.slot);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, s.name);
  }
}

TEST(ServiceTablesDeathTest, AMissingServiceNamesItselfAndStops) {
  EXPECT_EXIT(
      {
        vektest::module_session ms;
        ms.session().services().set(1, 2, reinterpret_cast<void *>(&hk_service_trap));
        host_matherr(nullptr);
      },
      ::testing::ExitedWithCode(70), "service 1/2 host_matherr is not provided");
}

}  // namespace
