/*
 * Date and time formats.  A date is a number of days and a datetime a
 * number of seconds since 1960-01-01 (hostkernel/datetime.h); a time is a
 * number of seconds.  Each format picks the longest of its forms that fits
 * the width and right-aligns it; a value outside the years 1582 to 9999
 * fits no form (asterisks).  Seconds are cut to whole ones without
 * decimals and rounded half away from zero with them.
 */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "hostkernel/formats/calendar.h"
#include "hostkernel/formats/decimal_text.h"
#include "hostkernel/formats/renderers.h"

namespace hk::formats {

namespace {

const char *const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

/* The calendar date of a day count, or false outside the years shown. */
bool date_of(double days, civil_date *date) {
  if (!std::isfinite(days) || std::fabs(days) > 4e6) return false;
  *date = civil_from_host_date(static_cast<int64_t>(std::floor(days)));
  return date->year >= first_year && date->year <= last_year;
}

void put(const char *text, int n, int width, char *out) {
  if (!right_align(text, n, width, out)) fill_stars(width, out);
}

/* Seconds split for display: whole seconds and, with decimals, the
 * fraction rounded half away from zero as shown (at most 9 digits carry;
 * the rest are zeros).  Callers keep the value within 18 digits. */
struct split_seconds {
  int64_t whole;
  int64_t fraction;
  int digits;
};

split_seconds split(double seconds, int decimals) {
  split_seconds s{0, 0, decimals < 0 ? 0 : decimals < 9 ? decimals : 9};
  split_fraction(seconds, s.digits, &s.whole, &s.fraction);
  return s;
}

int append_fraction(char *buf, int n, const split_seconds &s, int decimals) {
  n += std::snprintf(buf + n, 64, ".%0*lld", s.digits, static_cast<long long>(s.fraction));
  for (int i = s.digits; i < decimals; ++i) buf[n++] = '0';
  buf[n] = '\0';
  return n;
}

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

/* Numeric date forms: year, month and day in an order with a separator. */
enum class order { ymd, mdy, dmy };

void render_numeric_date(double value, int width, order o, char separator, char *out) {
  if (std::isnan(value)) return render_missing(width, out);
  civil_date d;
  if (!date_of(value, &d)) return fill_stars(width, out);
  char buf[32];
  int n = 0;
  const int yyyy = static_cast<int>(d.year), yy = yyyy % 100;
  const char sep[2] = {separator, '\0'};
  switch (o) {
    case order::ymd:
      if (width >= 10) n = std::snprintf(buf, sizeof buf, "%04d%s%02d%s%02d", yyyy, sep, d.month, sep, d.day);
      else if (width >= 8) n = std::snprintf(buf, sizeof buf, "%02d%s%02d%s%02d", yy, sep, d.month, sep, d.day);
      else if (width >= 6) n = std::snprintf(buf, sizeof buf, "%02d%02d%02d", yy, d.month, d.day);
      else if (width >= 4) n = std::snprintf(buf, sizeof buf, "%02d%02d", yy, d.month);
      else n = std::snprintf(buf, sizeof buf, "%02d", yy);
      break;
    case order::mdy:
    case order::dmy: {
      int first = o == order::mdy ? d.month : d.day, second = o == order::mdy ? d.day : d.month;
      if (width >= 10) n = std::snprintf(buf, sizeof buf, "%02d%s%02d%s%04d", first, sep, second, sep, yyyy);
      else if (width >= 8) n = std::snprintf(buf, sizeof buf, "%02d%s%02d%s%02d", first, sep, second, sep, yy);
      else if (width >= 6) n = std::snprintf(buf, sizeof buf, "%02d%02d%02d", first, second, yy);
      else if (width >= 4) n = std::snprintf(buf, sizeof buf, "%02d%02d", first, second);
      else n = std::snprintf(buf, sizeof buf, "%02d", first);
      break;
    }
  }
  put(buf, n, width, out);
}

}  // namespace

const char *month_abbreviation(int month) {
  return month >= 1 && month <= 12 ? months[month - 1] : "???";
}

int month_of_abbreviation(const char *text) {
  for (int m = 0; m < 12; ++m) {
    bool same = true;
    for (int i = 0; i < 3 && same; ++i) {
      char c = text[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      same = c == months[m][i];
    }
    if (same) return m + 1;
  }
  return 0;
}

bool valid_date(int64_t year, int month, int day, double *host_date) {
  if (year < first_year || year > last_year || month < 1 || month > 12 || day < 1 ||
      day > days_in_month(year, month))
    return false;
  *host_date = static_cast<double>(host_date_from_civil(year, month, day));
  return true;
}

void render_date(double value, int width, int decimals, char *out) {
  if (std::isnan(value)) return render_missing(width, out);
  civil_date d;
  if (!date_of(value, &d)) return fill_stars(width, out);
  char buf[32];
  int n;
  const char *mon = months[d.month - 1];
  const int yyyy = static_cast<int>(d.year);
  if (width >= 11) n = std::snprintf(buf, sizeof buf, "%02d-%s-%04d", d.day, mon, yyyy);
  else if (width >= 9) n = std::snprintf(buf, sizeof buf, "%02d%s%04d", d.day, mon, yyyy);
  else if (width >= 7) n = std::snprintf(buf, sizeof buf, "%02d%s%02d", d.day, mon, yyyy % 100);
  else n = std::snprintf(buf, sizeof buf, "%02d%s", d.day, mon);
  put(buf, n, width, out);
}

void render_datetime(double value, int width, int decimals, char *out) {
  if (std::isnan(value)) return render_missing(width, out);
  if (!std::isfinite(value) || std::fabs(value) > 4e6 * 86400.0) return fill_stars(width, out);
  /* The forms, longest first: with a four-digit year, then a two-digit
   * one; seconds with their fraction where the width allows it. */
  const bool fraction_long = decimals > 0 && width >= 19 + decimals;
  const bool fraction_short = decimals > 0 && !fraction_long && width >= 17 + decimals;
  split_seconds s = split(value, fraction_long || fraction_short ? decimals : 0);
  int64_t days = floor_div(s.whole, seconds_per_day);
  int64_t sod = s.whole - days * seconds_per_day;
  civil_date d;
  if (!date_of(static_cast<double>(days), &d)) return fill_stars(width, out);
  const int hh = static_cast<int>(sod / 3600), mm = static_cast<int>(sod / 60 % 60),
            ss = static_cast<int>(sod % 60);
  const char *mon = months[d.month - 1];
  const int yyyy = static_cast<int>(d.year), yy = yyyy % 100;
  char buf[96];
  int n;
  if (fraction_long || (decimals == 0 && width >= 18) || (decimals > 0 && !fraction_short && width >= 18)) {
    n = std::snprintf(buf, 64, "%02d%s%04d:%02d:%02d:%02d", d.day, mon, yyyy, hh, mm, ss);
    if (fraction_long) n = append_fraction(buf, n, s, decimals);
  } else if (width >= 16) {
    n = std::snprintf(buf, 64, "%02d%s%02d:%02d:%02d:%02d", d.day, mon, yy, hh, mm, ss);
    if (fraction_short) n = append_fraction(buf, n, s, decimals);
  } else if (width >= 13) {
    n = std::snprintf(buf, 64, "%02d%s%02d:%02d:%02d", d.day, mon, yy, hh, mm);
  } else if (width >= 10) {
    n = std::snprintf(buf, 64, "%02d%s%02d:%02d", d.day, mon, yy, hh);
  } else {
    n = std::snprintf(buf, 64, "%02d%s%02d", d.day, mon, yy);
  }
  put(buf, n, width, out);
}

void render_time(double value, int width, int decimals, char *out) {
  if (std::isnan(value)) return render_missing(width, out);
  if (!std::isfinite(value) || std::fabs(value) > 3.6e15) return fill_stars(width, out);
  const bool negative = value < 0;
  const double a = std::fabs(value);
  char buf[96];
  /* h:mm:ss with the fraction, then without it, then h:mm, then h. */
  for (int form = 0; form < 4; ++form) {
    if (form == 0 && decimals <= 0) continue;
    split_seconds s = split(a, form == 0 ? decimals : 0);
    int64_t h = s.whole / 3600, m = s.whole / 60 % 60, sec = s.whole % 60;
    int n = negative ? std::snprintf(buf, 64, "-") : 0;
    if (form <= 1) n += std::snprintf(buf + n, 64, "%lld:%02lld:%02lld", static_cast<long long>(h),
                                      static_cast<long long>(m), static_cast<long long>(sec));
    else if (form == 2) n += std::snprintf(buf + n, 64, "%lld:%02lld", static_cast<long long>(h),
                                           static_cast<long long>(m));
    else n += std::snprintf(buf + n, 64, "%lld", static_cast<long long>(h));
    if (form == 0) n = append_fraction(buf, n, s, decimals);
    if (n <= width) {
      right_align(buf, n, width, out);
      return;
    }
  }
  fill_stars(width, out);
}

void render_yymmdd(double value, int width, int decimals, char *out) {
  render_numeric_date(value, width, order::ymd, '-', out);
}
void render_mmddyy(double value, int width, int decimals, char *out) {
  render_numeric_date(value, width, order::mdy, '/', out);
}
void render_ddmmyy(double value, int width, int decimals, char *out) {
  render_numeric_date(value, width, order::dmy, '/', out);
}

}  // namespace hk::formats
