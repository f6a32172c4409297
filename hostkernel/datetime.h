/*
 * The one epoch of every host date and datetime value.
 *
 * A host date is a number of days since 1960-01-01; a host datetime is a
 * number of seconds since 1960-01-01 00:00:00 (local time, no zone); a host
 * time is a number of seconds since midnight.  Every service that reads or
 * makes such a value (dates, times, today, file times, formats and
 * informats) converts through these helpers.
 */
#ifndef VEK_HOSTKERNEL_DATETIME_H
#define VEK_HOSTKERNEL_DATETIME_H

#include <cstdint>

namespace hk {

constexpr int host_epoch_year = 1960;
/* Days from 1960-01-01 to 1970-01-01 (the Unix epoch). */
constexpr int64_t host_epoch_unix_days = 3653;
constexpr int64_t seconds_per_day = 86400;
constexpr int64_t host_epoch_unix_seconds = host_epoch_unix_days * seconds_per_day;

struct civil_date {
  int64_t year;
  int month;   /* 1..12 */
  int day;     /* 1..31 */
};

/* Days since 1970-01-01 of a proleptic Gregorian date. */
constexpr int64_t unix_days_from_civil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

/* The proleptic Gregorian date of a day count since 1970-01-01. */
constexpr civil_date civil_from_unix_days(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

/* Host date (days since 1960-01-01) of a calendar date, and back. */
constexpr int64_t host_date_from_civil(int64_t y, int m, int d) {
  return unix_days_from_civil(y, m, d) + host_epoch_unix_days;
}
constexpr civil_date civil_from_host_date(int64_t host_date) {
  return civil_from_unix_days(host_date - host_epoch_unix_days);
}

/* Host datetime of Unix seconds (both local wall-clock counts), and back. */
constexpr double host_datetime_from_unix(double unix_seconds) {
  return unix_seconds + static_cast<double>(host_epoch_unix_seconds);
}
constexpr double unix_from_host_datetime(double host_datetime) {
  return host_datetime - static_cast<double>(host_epoch_unix_seconds);
}

constexpr bool is_leap_year(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
constexpr int days_in_month(int64_t y, int m) {
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap_year(y) ? 29 : days[m - 1];
}

static_assert(host_date_from_civil(1960, 1, 1) == 0);
static_assert(host_date_from_civil(1970, 1, 1) == host_epoch_unix_days);
static_assert(civil_from_host_date(-1).year == 1959 && civil_from_host_date(-1).day == 31);

}  // namespace hk

#endif
