#include "hostkernel/formats/decimal_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hk::formats {

namespace {

/* Significant digits below which a rounding takes the value to this many
 * first. */
constexpr int fuzz_digits = 15;

/* |value| = 0.d[0]d[1]...d[n-1] × 10^point, without trailing zeros; n is 0
 * for zero. */
struct decimal {
  char d[40];
  int n = 0;
  int point = 0;
  bool negative = false;
};

/* From "[-]d.ddde[+-]x", as to_chars and %e write it. */
decimal from_scientific(const char *text) {
  decimal x;
  const char *p = text;
  x.negative = *p == '-';
  if (x.negative) ++p;
  for (; *p != '\0' && *p != 'e'; ++p)
    if (*p != '.' && x.n < static_cast<int>(sizeof x.d)) x.d[x.n++] = *p;
  x.point = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
  while (x.n > 0 && x.d[x.n - 1] == '0') --x.n;
  if (x.n == 0) x.point = 0;
  return x;
}

/* The shortest decimal that reads back as value. */
decimal shortest(double value) {
  char text[48];
  auto r = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::scientific);
  *r.ptr = '\0';
  return from_scientific(text);
}

/* value to fuzz_digits significant digits. */
decimal fuzzed(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*e", fuzz_digits - 1, value);
  return from_scientific(text);
}

/*
 * The decimal to round when the digits before position kept(x) stay: the
 * shortest one, or the fuzzed one when fewer than fuzz_digits stay.  kept
 * is a number of significant digits, measured on the decimal given.
 */
template <typename Kept>
decimal to_round(double value, int shift, Kept kept) {
  decimal x = shortest(value);
  x.point += x.n > 0 ? shift : 0;
  if (x.n > fuzz_digits && kept(x) < fuzz_digits) {
    x = fuzzed(value);
    x.point += x.n > 0 ? shift : 0;
  }
  return x;
}

/* Keeps the first keep digits, half away from zero. */
void round_to(decimal &x, int keep) {
  if (keep >= x.n) return;
  if (keep < 0) {
    x.n = x.point = 0;
    return;
  }
  const bool up = x.d[keep] >= '5';
  x.n = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && x.d[i] == '9') --i;
    if (i < 0) {
      /* 0.999... or 0.5 of the last place: one more place before. */
      x.d[0] = '1';
      x.n = 1;
      x.point += 1;
      return;
    }
    ++x.d[i];
    x.n = i + 1;
  }
  while (x.n > 0 && x.d[x.n - 1] == '0') --x.n;
  if (x.n == 0) x.point = 0;
}

char digit_at(const decimal &x, int i) { return i >= 0 && i < x.n ? x.d[i] : '0'; }

/* Writes into out as long as there is room, counting every byte. */
struct writer {
  char *out;
  int capacity;
  int length = 0;
  void put(char c) {
    if (length < capacity) out[length] = c;
    ++length;
  }
  int result() const { return length <= capacity ? length : -1; }
};

}  // namespace

int fixed_text(double value, int decimals, char *out, int capacity, int shift) {
  if (!std::isfinite(value)) return -1;
  if (decimals < 0) decimals = 0;
  decimal x = to_round(value, shift, [&](const decimal &d) { return d.point + decimals; });
  round_to(x, x.point + decimals);
  writer w{out, capacity};
  if (x.negative && x.n > 0) w.put('-');
  if (x.point <= 0) w.put('0');
  for (int i = 0; i < x.point && w.length <= capacity; ++i) w.put(digit_at(x, i));
  if (decimals > 0) {
    w.put('.');
    for (int j = 0; j < decimals && w.length <= capacity; ++j) w.put(digit_at(x, x.point + j));
  }
  return w.result();
}

int scientific_mantissa(double value, int mantissa_decimals, char *out, int capacity, int *exponent) {
  if (!std::isfinite(value)) return -1;
  if (mantissa_decimals < 0) mantissa_decimals = 0;
  decimal x = to_round(value, 0, [&](const decimal &) { return mantissa_decimals + 1; });
  round_to(x, mantissa_decimals + 1);
  *exponent = x.n > 0 ? x.point - 1 : 0;
  writer w{out, capacity};
  if (x.negative && x.n > 0) w.put('-');
  w.put(digit_at(x, 0));
  if (mantissa_decimals > 0) {
    w.put('.');
    for (int j = 1; j <= mantissa_decimals && w.length <= capacity; ++j) w.put(digit_at(x, j));
  }
  return w.result();
}

double round_half_away(double value) {
  /* From 2^52 on every double is a whole number. */
  if (!std::isfinite(value) || std::fabs(value) >= 4503599627370496.0) return value;
  decimal x = to_round(value, 0, [](const decimal &d) { return d.point; });
  round_to(x, x.point);
  double whole = 0;
  for (int i = 0; i < x.point; ++i) whole = whole * 10 + (digit_at(x, i) - '0');
  return x.negative ? -whole : whole;
}

bool split_fraction(double value, int decimals, int64_t *whole, int64_t *fraction) {
  if (!std::isfinite(value)) return false;
  decimals = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
  decimal x = to_round(value, 0, [&](const decimal &d) { return d.point + decimals; });
  if (x.point > 18) return false;

  int64_t w = 0;
  for (int i = 0; i < x.point; ++i) w = w * 10 + (digit_at(x, i) - '0');
  /* The digits after the point, all of them (at most 40 with the zeros
   * that lead them); for a negative value, what they leave to the next
   * whole number: 10^L - f. */
  char f[80];
  int length = 0;
  for (int i = x.point; i < x.n && length < static_cast<int>(sizeof f); ++i) f[length++] = digit_at(x, i);
  if (x.negative && length > 0) {
    int last = length - 1;  /* the last digit is not 0: trailing zeros are gone */
    f[last] = static_cast<char>('0' + 10 - (f[last] - '0'));
    for (int i = 0; i < last; ++i) f[i] = static_cast<char>('0' + 9 - (f[i] - '0'));
    w = -(w + 1);
  } else if (x.negative) {
    w = -w;
  }

  int64_t shown = 0, scale = 1;
  for (int j = 0; j < decimals; ++j) {
    shown = shown * 10 + (j < length ? f[j] - '0' : 0);
    scale *= 10;
  }
  if (decimals > 0 && length > decimals && f[decimals] >= '5' && ++shown == scale) {
    shown = 0;
    ++w;
  }
  *whole = w;
  *fraction = shown;
  return true;
}

}  // namespace hk::formats
