/*
 * Date and time informats.  Forms read (separators '-', '/', '.' or a
 * blank where a form has one; a two-digit year is taken from the hundred
 * years that begin with two_digit_year_start):
 *   DATE       ddMMMyy, ddMMMyyyy, dd-MMM-yyyy
 *   DATETIME   a DATE form, ':' or a blank, then h[:mm[:ss[.f]]]
 *   TIME       [-]h[:mm[:ss[.f]]]
 *   YYMMDD     yy-mm-dd, yyyy-mm-dd, yymmdd, yyyymmdd
 *   MMDDYY     mm/dd/yy, mm/dd/yyyy, mmddyy, mmddyyyy
 *   DDMMYY     dd/mm/yy, dd/mm/yyyy, ddmmyy, ddmmyyyy
 *   ANYDTDTE   any of the date forms (year first when it has four digits,
 *              else month first)
 *   ANYDTDTM   a date form alone (midnight), or one followed by 'T', ':' or
 *              a blank and a time, with an optional trailing 'Z'
 * An empty text or a lone period reads as the missing value; anything else
 * that fits no form is invalid data.
 */
#include <bit>
#include <cmath>
#include <cstdint>

#include "host/item.h"
#include "hostkernel/formats/calendar.h"
#include "hostkernel/formats/format_table.h"
#include "hostkernel/formats/renderers.h"

namespace hk::formats {

namespace {

double missing() { return std::bit_cast<double>(vek::missing_double_bits); }

struct cursor {
  const char *p;
  const char *end;

  bool done() const { return p >= end; }
  char peek() const { return done() ? '\0' : *p; }
  bool digit() const { return !done() && *p >= '0' && *p <= '9'; }
  bool letter() const {
    return !done() && ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'));
  }

  /* Between min and max digits; the count read goes to *count. */
  bool number(int min, int max, int64_t *value, int *count = nullptr) {
    int n = 0;
    int64_t v = 0;
    while (n < max && digit()) {
      v = v * 10 + (*p++ - '0');
      ++n;
    }
    if (count) *count = n;
    *value = v;
    return n >= min;
  }
  bool accept(char c) {
    if (peek() != c) return false;
    ++p;
    return true;
  }
  bool date_separator() {
    char c = peek();
    if (c == '-' || c == '/' || c == '.' || c == ' ') {
      ++p;
      return true;
    }
    return false;
  }
};

cursor trimmed(const char *text, int length) {
  const char *b = text, *e = text + (length > 0 ? length : 0);
  while (b < e && (*b == ' ' || *b == '\t')) ++b;
  while (e > b && (e[-1] == ' ' || e[-1] == '\t')) --e;
  return {b, e};
}

bool empty_value(const cursor &c) { return c.done() || (c.end - c.p == 1 && *c.p == '.'); }

int64_t year_of(int64_t value, int digits) {
  return digits <= 2 ? full_year(static_cast<int>(value)) : value;
}

/* ddMMMyy or ddMMMyyyy, separators optional. */
bool scan_date_with_month(cursor &c, double *days) {
  int64_t day = 0, year = 0;
  int year_digits = 0;
  if (!c.number(1, 2, &day)) return false;
  c.date_separator();
  if (c.end - c.p < 3) return false;
  int month = month_of_abbreviation(c.p);
  if (month == 0) return false;
  c.p += 3;
  c.date_separator();
  if (!c.number(2, 4, &year, &year_digits) || year_digits == 3) return false;
  return valid_date(year_of(year, year_digits), month, static_cast<int>(day), days);
}

enum class order { ymd, mdy, dmy };

bool scan_numeric_date(cursor &c, order o, double *days) {
  const char *start = c.p;
  int64_t a = 0, b = 0, y = 0;
  int a_digits = 0, y_digits = 0;
  /* With separators. */
  if (o == order::ymd) {
    if (c.number(2, 4, &a, &a_digits) && a_digits != 3 && c.date_separator() &&
        c.number(1, 2, &b) && c.date_separator()) {
      int64_t d = 0;
      if (c.number(1, 2, &d))
        return valid_date(year_of(a, a_digits), static_cast<int>(b), static_cast<int>(d), days);
    }
  } else {
    if (c.number(1, 2, &a) && c.date_separator() && c.number(1, 2, &b) && c.date_separator() &&
        c.number(2, 4, &y, &y_digits) && y_digits != 3) {
      int month = static_cast<int>(o == order::mdy ? a : b), day = static_cast<int>(o == order::mdy ? b : a);
      return valid_date(year_of(y, y_digits), month, day, days);
    }
  }
  /* Digits only: six or eight of them. */
  c.p = start;
  int64_t all = 0;
  int n = 0;
  if (!c.number(6, 8, &all, &n) || n == 7) return false;
  int64_t first, middle, last;
  if (o == order::ymd) {
    int64_t year = n == 8 ? all / 10000 : year_of(all / 10000, 2);
    return valid_date(year, static_cast<int>(all / 100 % 100), static_cast<int>(all % 100), days);
  }
  int64_t scale = n == 8 ? 10000 : 100;
  first = all / (scale * 100);
  middle = all / scale % 100;
  last = all % scale;
  int64_t year = n == 8 ? last : year_of(last, 2);
  int month = static_cast<int>(o == order::mdy ? first : middle);
  int day = static_cast<int>(o == order::mdy ? middle : first);
  return valid_date(year, month, day, days);
}

/* h[:mm[:ss[.f]]] in seconds; hours may be more than 23 unless limited. */
bool scan_time(cursor &c, bool day_hours, double *seconds) {
  int64_t h = 0, m = 0, s = 0;
  if (!c.number(1, day_hours ? 2 : 9, &h)) return false;
  double fraction = 0;
  if (c.accept(':')) {
    if (!c.number(2, 2, &m) || m > 59) return false;
    if (c.accept(':')) {
      if (!c.number(2, 2, &s) || s > 60) return false;
      if (c.accept('.')) {
        double scale = 0.1;
        while (c.digit()) {
          fraction += (*c.p++ - '0') * scale;
          scale /= 10;
        }
      }
    }
  }
  if (day_hours && (h > 24 || (h == 24 && (m > 0 || s > 0 || fraction > 0)))) return false;
  *seconds = static_cast<double>(h * 3600 + m * 60 + s) + fraction;
  return true;
}

bool scan_any_date(cursor &c, double *days) {
  const char *start = c.p;
  if (scan_date_with_month(c, days)) return true;
  c.p = start;
  int64_t lead = 0;
  int lead_digits = 0;
  c.number(0, 8, &lead, &lead_digits);
  c.p = start;
  return scan_numeric_date(c, lead_digits == 4 || lead_digits == 8 ? order::ymd : order::mdy, days);
}

using date_scanner = bool (*)(cursor &, double *);

int32_t read_with(const char *text, int length, double *value, date_scanner scan) {
  cursor c = trimmed(text, length);
  if (empty_value(c)) {
    *value = missing();
    return 0;
  }
  double v = 0;
  if (!scan(c, &v) || !c.done()) {
    *value = missing();
    return invalid_data;
  }
  *value = v;
  return 0;
}

bool scan_time_part(cursor &c, double days, double *datetime) {
  double seconds = 0;
  if (c.done()) {
    *datetime = days * 86400.0;
    return true;
  }
  if (!(c.accept(':') || c.accept(' ') || c.accept('T') || c.accept('t'))) return false;
  if (!scan_time(c, true, &seconds)) return false;
  if (c.peek() == 'Z' || c.peek() == 'z') ++c.p;
  *datetime = days * 86400.0 + seconds;
  return true;
}

}  // namespace

int32_t read_date(const char *text, int length, int decimals, double *value) {
  return read_with(text, length, value, scan_date_with_month);
}

int32_t read_datetime(const char *text, int length, int decimals, double *value) {
  return read_with(text, length, value, [](cursor &c, double *v) {
    double days = 0;
    return scan_date_with_month(c, &days) && scan_time_part(c, days, v);
  });
}

/* A time may be negative, as the TIME format writes one. */
int32_t read_time(const char *text, int length, int decimals, double *value) {
  return read_with(text, length, value, [](cursor &c, double *v) {
    const bool negative = c.accept('-');
    if (!scan_time(c, false, v)) return false;
    if (negative) *v = -*v;
    return true;
  });
}

int32_t read_yymmdd(const char *text, int length, int decimals, double *value) {
  return read_with(text, length, value,
                   [](cursor &c, double *v) { return scan_numeric_date(c, order::ymd, v); });
}

int32_t read_mmddyy(const char *text, int length, int decimals, double *value) {
  return read_with(text, length, value,
                   [](cursor &c, double *v) { return scan_numeric_date(c, order::mdy, v); });
}

int32_t read_ddmmyy(const char *text, int length, int decimals, double *value) {
  return read_with(text, length, value,
                   [](cursor &c, double *v) { return scan_numeric_date(c, order::dmy, v); });
}

int32_t read_any_date(const char *text, int length, int decimals, double *value) {
  return read_with(text, length, value, scan_any_date);
}

int32_t read_any_datetime(const char *text, int length, int decimals, double *value) {
  return read_with(text, length, value, [](cursor &c, double *v) {
    double days = 0;
    return scan_any_date(c, &days) && scan_time_part(c, days, v);
  });
}

}  // namespace hk::formats
