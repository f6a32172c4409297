/*
 * Dates and times of the local clock: every service agrees with the others
 * and with the system clock, in the host's epoch.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <cmath>

#include "host/services.h"
#include "hostkernel/datetime.h"
#include "tests/support/module_session.h"

namespace {

class DatetimeServices : public ::testing::Test {
 protected:
  vektest::module_session ms;
};

/* Reads every service within one second of the clock; retried when a
 * second (or midnight) passes in between. */
struct reading {
  double datetime, today;
  int32_t year, month, day, time;
  time_t before, after;
};

reading read_all() {
  for (;;) {
    reading r{};
    r.before = ::time(nullptr);
    r.datetime = host_current_datetime();
    r.today = host_today();
    EXPECT_EQ(host_date_parts(&r.year, &r.month, &r.day), vek::status_ok);
    r.time = host_time();
    r.after = ::time(nullptr);
    if (r.before == r.after) return r;
  }
}

TEST_F(DatetimeServices, ServicesAgreeWithTheLocalClock) {
  reading r = read_all();
  struct tm local;
  localtime_r(&r.before, &local);

  int64_t date = hk::host_date_from_civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  int32_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  EXPECT_EQ(r.today, static_cast<double>(date));
  EXPECT_EQ(r.year, local.tm_year + 1900);
  EXPECT_EQ(r.month, local.tm_mon + 1);
  EXPECT_EQ(r.day, local.tm_mday);
  EXPECT_EQ(r.time, seconds);
  EXPECT_EQ(std::floor(r.datetime), static_cast<double>(date * 86400 + seconds));
  EXPECT_EQ(std::floor(r.datetime / 86400), r.today);
}

TEST_F(DatetimeServices, TheEpochIsTheFirstOf1960) {
  reading r = read_all();
  hk::civil_date d = hk::civil_from_host_date(static_cast<int64_t>(r.today));
  EXPECT_EQ(d.year, r.year);
  EXPECT_EQ(d.month, r.month);
  EXPECT_EQ(d.day, r.day);
  /* Years since 1960 in days, give or take the leap days. */
  EXPECT_NEAR(r.today / 365.2425, r.year - 1960 + (r.month - 1) / 12.0, 0.1);
}

}  // namespace
