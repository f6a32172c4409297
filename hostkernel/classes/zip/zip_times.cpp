/*
 * Entry times: DOS date and time fields and Unix seconds to and from host
 * datetimes (local wall-clock seconds since 1960).
 */
#include <cmath>
#include <ctime>

#include "hostkernel/classes/zip/zip_format.h"
#include "hostkernel/datetime.h"

namespace hk::zip {

// Fields out of range are mended rather than refused: a bad month or day becomes 1, and hours,
// minutes and seconds wrap. Date 0x5A21 is year 45, month 1, day 1, so 2025-01-01. Seconds are
// stored halved, and a stored 31 gives 62, which wraps to 2.
double host_datetime_from_dos(uint16_t date, uint16_t time) {
  int year = 1980 + (date >> 9), month = (date >> 5) & 0x0F, day = date & 0x1F;
  if (month < 1 || month > 12) month = 1;
  if (day < 1 || day > days_in_month(year, month)) day = 1;
  int hour = (time >> 11) % 24, minute = ((time >> 5) & 0x3F) % 60, second = ((time & 0x1F) * 2) % 60;
  return static_cast<double>(host_date_from_civil(year, month, day) * seconds_per_day + hour * 3600 +
                             minute * 60 + second);
}

void dos_from_host_datetime(double value, uint16_t *date, uint16_t *time) {
  int64_t seconds = static_cast<int64_t>(std::floor(value));
  // Rounds towards the earlier day, so that in_day is never negative: second -1 gives day -1 and
  // in_day 86,399.
  int64_t days = seconds >= 0 ? seconds / seconds_per_day : -((-seconds + seconds_per_day - 1) / seconds_per_day);
  int64_t in_day = seconds - days * seconds_per_day;
  civil_date c = civil_from_host_date(days);
  if (c.year < 1980) {
    *date = (1 << 5) | 1;   /* 1980-01-01 00:00:00, the earliest DOS time */
    *time = 0;
    return;
  }
  // The year has 7 bits, so 1980 + 127 = 2107 is the last; later times become its final moment,
  // stored as 23:59:58 because seconds are halved.
  if (c.year > 2107) c = {2107, 12, 31}, in_day = seconds_per_day - 1;
  *date = static_cast<uint16_t>(((c.year - 1980) << 9) | (c.month << 5) | c.day);
  *time = static_cast<uint16_t>(((in_day / 3600) << 11) | (((in_day / 60) % 60) << 5) | ((in_day % 60) / 2));
}

double host_datetime_from_unix(int64_t seconds) {
  struct tm local;
  time_t t = static_cast<time_t>(seconds);
  // tm_gmtoff is the zone's offset at that very time, daylight saving included. If the conversion
  // fails, the time is taken as UTC.
  long offset = localtime_r(&t, &local) ? local.tm_gmtoff : 0;
  return static_cast<double>(seconds + offset + host_epoch_unix_seconds);
}

int64_t unix_from_host_datetime(double value) {
  int64_t wall = static_cast<int64_t>(std::floor(value)) - host_epoch_unix_seconds;
  /* The offset of the zone at that wall time: mktime of the broken-down
   * wall time gives the Unix seconds. */
  int64_t days = wall >= 0 ? wall / seconds_per_day : -((-wall + seconds_per_day - 1) / seconds_per_day);
  int64_t in_day = wall - days * seconds_per_day;
  civil_date c = civil_from_unix_days(days);
  struct tm fields {};
  fields.tm_year = static_cast<int>(c.year - 1900);
  fields.tm_mon = c.month - 1;
  fields.tm_mday = c.day;
  fields.tm_hour = static_cast<int>(in_day / 3600);
  fields.tm_min = static_cast<int>((in_day / 60) % 60);
  fields.tm_sec = static_cast<int>(in_day % 60);
  // Lets mktime decide whether daylight saving applies at that wall time.
  fields.tm_isdst = -1;
  time_t t = mktime(&fields);
  // When mktime gives -1, the wall time is returned as if it were UTC.
  return t == static_cast<time_t>(-1) ? wall : static_cast<int64_t>(t);
}

}  // namespace hk::zip
