/*
 * Dates and times of the local clock, in the host's one epoch
 * (hostkernel/datetime.h).
 */
#include <time.h>

#include "hostkernel/datetime.h"
#include "hostkernel/service.h"

namespace hk {

namespace {

struct local_now {
  struct tm fields;
  double fraction;      /* of the current second */
};

local_now now_local() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  local_now now{};
  time_t seconds = ts.tv_sec;
  localtime_r(&seconds, &now.fields);
  now.fraction = static_cast<double>(ts.tv_nsec) / 1e9;
  return now;
}

int64_t host_date_of(const struct tm &t) {
  return host_date_from_civil(int64_t{t.tm_year} + 1900, t.tm_mon + 1, t.tm_mday);
}

int32_t seconds_of_day(const struct tm &t) {
  /* A leap second reads as the last second of its minute. */
  int seconds = t.tm_sec > 59 ? 59 : t.tm_sec;
  return t.tm_hour * 3600 + t.tm_min * 60 + seconds;
}

}  // namespace

double host_current_datetime(void) {
  local_now now = now_local();
  return static_cast<double>(host_date_of(now.fields) * seconds_per_day +
                             seconds_of_day(now.fields)) +
         now.fraction;
}
HK_SERVICE(host_current_datetime);

double host_today(void) { return static_cast<double>(host_date_of(now_local().fields)); }
HK_SERVICE(host_today);

vek::status_t host_date_parts(int32_t *year, int32_t *month, int32_t *day) {
  if (year == nullptr || month == nullptr || day == nullptr) return vek::status_bad_request;
  struct tm t = now_local().fields;
  *year = t.tm_year + 1900;
  *month = t.tm_mon + 1;
  *day = t.tm_mday;
  return vek::status_ok;
}
HK_SERVICE(host_date_parts);

int32_t host_time(void) { return seconds_of_day(now_local().fields); }
HK_SERVICE(host_time);

}  // namespace hk
