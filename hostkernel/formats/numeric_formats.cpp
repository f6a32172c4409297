/*
 * Numeric formats: w.d, BEST, COMMA, DOLLAR, E, PERCENT, Z and HEX.  Each
 * writes exactly width bytes, right-aligned; a value that does not fit in
 * its own form falls back to BEST, and one that fits in no form becomes
 * asterisks.  The missing value (any NaN) is a period.  Decimals are
 * rounded half away from zero on the decimal value (decimal_text.h), so
 * 8.2 of 2.675 is 2.68 and 8. of 2.5 is 3.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "hostkernel/formats/decimal_text.h"
#include "hostkernel/formats/renderers.h"

namespace hk::formats {

namespace {

constexpr int work_size = 160;

bool zero_text(const char *s, int n) {
  for (int i = 0; i < n; ++i)
    if (s[i] >= '1' && s[i] <= '9') return false;
  return true;
}

/* The value with d decimals, rounded as shown; -1 when it does not fit the
 * work buffer. */
int fixed(double value, int decimals, char *buf, int shift = 0) {
  return fixed_text(value, decimals, buf, work_size - 1, shift);
}

/* Drops trailing zeros after a decimal point, and the point itself. */
int strip_fraction_zeros(char *buf, int n) {
  if (std::memchr(buf, '.', static_cast<size_t>(n)) == nullptr) return n;
  while (n > 0 && buf[n - 1] == '0') --n;
  if (n > 0 && buf[n - 1] == '.') --n;
  buf[n] = '\0';
  return n;
}

/* Mantissa and exponent, "1.25E-7" style, with at most md mantissa
 * decimals (trailing zeros dropped). */
int scientific_text(double value, int md, char *buf) {
  int exponent = 0;
  int m = scientific_mantissa(value, md, buf, work_size - 8, &exponent);
  if (m < 0) return -1;
  m = strip_fraction_zeros(buf, m);
  return m + std::snprintf(buf + m, 8, "E%d", exponent);
}

/* Inserts a comma between each group of three digits of the integer part. */
int group_thousands(const char *in, int n, char *out) {
  int start = in[0] == '-' ? 1 : 0;
  int int_end = start;
  while (int_end < n && in[int_end] >= '0' && in[int_end] <= '9') ++int_end;
  int digits = int_end - start;
  int k = 0;
  for (int i = 0; i < start; ++i) out[k++] = in[i];
  for (int i = 0; i < digits; ++i) {
    if (i > 0 && (digits - i) % 3 == 0) out[k++] = ',';
    out[k++] = in[start + i];
  }
  for (int i = int_end; i < n; ++i) out[k++] = in[i];
  out[k] = '\0';
  return k;
}

}  // namespace

bool right_align(const char *text, int n, int width, char *out) {
  if (n > width || n < 0) return false;
  std::memset(out, ' ', static_cast<size_t>(width - n));
  /* An empty text may come without an address: nothing to copy then. */
  if (n > 0) std::memcpy(out + (width - n), text, static_cast<size_t>(n));
  return true;
}

void fill_stars(int width, char *out) { std::memset(out, '*', static_cast<size_t>(width)); }

void render_missing(int width, char *out) { right_align(".", 1, width, out); }

void render_best(double value, int width, int decimals, char *out) {
  if (std::isnan(value)) return render_missing(width, out);
  char buf[work_size];
  if (value == 0) {
    right_align("0", 1, width, out);
    return;
  }
  if (std::isinf(value)) return fill_stars(width, out);
  const int sign = value < 0 ? 1 : 0;
  const int e10 = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  const int int_digits = e10 >= 0 ? e10 + 1 : 1;
  if (e10 < 15 && int_digits + sign <= width) {
    int room = width - sign - int_digits - 1;
    int significant_cap = e10 >= 0 ? 15 - int_digits : 15 - e10 - 1;
    int dd = room < significant_cap ? room : significant_cap;
    if (dd < 0) dd = 0;
    for (; dd >= 0; --dd) {
      int n = fixed(value, dd, buf);
      if (n < 0) break;
      n = strip_fraction_zeros(buf, n);
      if (n <= width) {
        if (zero_text(buf, n)) break; /* too small to show this way */
        right_align(buf, n, width, out);
        return;
      }
    }
  }
  for (int md = width - sign - 3 < 14 ? width - sign - 3 : 14; md >= 0; --md) {
    int n = scientific_text(value, md, buf);
    if (n > 0 && n <= width) {
      right_align(buf, n, width, out);
      return;
    }
  }
  fill_stars(width, out);
}

void render_plain(double value, int width, int decimals, char *out) {
  if (std::isnan(value)) return render_missing(width, out);
  char buf[work_size];
  int n = fixed(value, decimals, buf);
  if (!right_align(buf, n, width, out)) render_best(value, width, 0, out);
}

void render_comma(double value, int width, int decimals, char *out) {
  if (std::isnan(value)) return render_missing(width, out);
  char buf[work_size], grouped[work_size * 2];
  int n = fixed(value, decimals, buf);
  if (n > 0 && right_align(grouped, group_thousands(buf, n, grouped), width, out)) return;
  if (right_align(buf, n, width, out)) return;
  render_best(value, width, 0, out);
}

void render_dollar(double value, int width, int decimals, char *out) {
  if (std::isnan(value)) return render_missing(width, out);
  char buf[work_size], grouped[work_size * 2], dollar[work_size * 2 + 2];
  int n = fixed(value, decimals, buf);
  /* With commas, then without them, then without the dollar sign. */
  auto with_dollar = [&](const char *text, int length) {
    int start = text[0] == '-' ? 1 : 0;
    std::memcpy(dollar, text, static_cast<size_t>(start));
    dollar[start] = '$';
    std::memcpy(dollar + start + 1, text + start, static_cast<size_t>(length - start));
    return right_align(dollar, length + 1, width, out);
  };
  if (n > 0 && (with_dollar(grouped, group_thousands(buf, n, grouped)) || with_dollar(buf, n))) return;
  if (right_align(buf, n, width, out)) return;
  render_best(value, width, 0, out);
}

void render_e(double value, int width, int decimals, char *out) {
  if (std::isnan(value)) return render_missing(width, out);
  char buf[work_size];
  if (!std::isfinite(value)) return fill_stars(width, out);
  /* A leading sign position, one digit, a point, the decimals, E and a
   * signed exponent of at least two digits. */
  for (int md = width - 7; md >= 0; --md) {
    int exponent = 0;
    int n = scientific_mantissa(value, md, buf, work_size - 8, &exponent);
    if (n < 0) break;
    n += std::snprintf(buf + n, 8, "E%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    if (n < width || (n == width && value < 0)) {
      right_align(buf, n, width, out);
      return;
    }
  }
  fill_stars(width, out);
}

void render_percent(double value, int width, int decimals, char *out) {
  if (std::isnan(value)) return render_missing(width, out);
  char buf[work_size];
  int n = fixed(value, decimals, buf, 2);
  if (n > 0 && n + 1 <= width) {
    buf[n++] = '%';
    right_align(buf, n, width, out);
    return;
  }
  if (width < 2) return fill_stars(width, out);
  render_best(value * 100, width - 1, 0, out);
  out[width - 1] = '%';
  if (out[0] == '*') fill_stars(width, out);
}

void render_z(double value, int width, int decimals, char *out) {
  if (std::isnan(value)) return render_missing(width, out);
  char buf[work_size];
  int n = fixed(value, decimals, buf);
  if (n < 0 || n > width) return render_best(value, width, 0, out);
  int sign = buf[0] == '-' ? 1 : 0;
  int k = 0;
  if (sign) out[k++] = '-';
  for (int i = 0; i < width - n; ++i) out[k++] = '0';
  std::memcpy(out + k, buf + sign, static_cast<size_t>(n - sign));
}

/* The whole part in width hexadecimal digits, a negative one in two's
 * complement; asterisks when it needs more digits than that. */
void render_hex(double value, int width, int decimals, char *out) {
  if (std::isnan(value)) return render_missing(width, out);
  const double whole = std::trunc(value);
  const double room = std::ldexp(1.0, 4 * width);  /* 16^width */
  if (!std::isfinite(whole) || whole >= room || whole < -room / 2) return fill_stars(width, out);
  const uint64_t bits = whole >= 0 ? static_cast<uint64_t>(whole)
                                   : static_cast<uint64_t>(static_cast<int64_t>(whole));
  static const char digits[] = "0123456789ABCDEF";
  uint64_t rest = bits;
  for (int i = width - 1; i >= 0; --i) {
    out[i] = digits[rest & 0xF];
    rest >>= 4;
  }
}

}  // namespace hk::formats
