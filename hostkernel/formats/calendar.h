/*
 * Calendar pieces shared by the date formats and informats.
 */
#ifndef VEK_HOSTKERNEL_FORMATS_CALENDAR_H
#define VEK_HOSTKERNEL_FORMATS_CALENDAR_H

#include <cstdint>

#include "hostkernel/datetime.h"

namespace hk::formats {

/* Years that the date formats show; others fit no form. */
constexpr int64_t first_year = 1582;
constexpr int64_t last_year = 9999;

/* A two-digit year yy means the year of the hundred years from this one. */
constexpr int two_digit_year_start = 1940;

constexpr int full_year(int yy) {
  int century = two_digit_year_start / 100 * 100;
  int year = century + yy;
  return year < two_digit_year_start ? year + 100 : year;
}

/* "JAN" to "DEC" for months 1 to 12. */
const char *month_abbreviation(int month);
/* The month of a three-letter abbreviation in any case, or 0. */
int month_of_abbreviation(const char *text);

/* The host date of a calendar date, or false when there is no such day. */
bool valid_date(int64_t year, int month, int day, double *host_date);

}  // namespace hk::formats

#endif
