/*
 * Numeric informats: w.d (also BEST and E), COMMA (also DOLLAR), PERCENT
 * and HEX.  Blanks around the number do not matter; an empty text or a
 * lone period reads as the missing value.  With decimals d, a number
 * written without a point or an exponent is divided by 10 to the d.
 * COMMA, DOLLAR and PERCENT also read a negative number in parentheses,
 * "(1,000)", and PERCENT a percent sign inside or after them, "(5%)" or
 * "(5)%"; a sign inside the parentheses is invalid data.
 */
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/item.h"
#include "hostkernel/formats/format_table.h"
#include "hostkernel/formats/renderers.h"

namespace hk::formats {

namespace {

double missing() { return std::bit_cast<double>(vek::missing_double_bits); }

void trim(const char *&text, int &length) {
  while (length > 0 && (*text == ' ' || *text == '\t')) {
    ++text;
    --length;
  }
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
}

/* A decimal number that fills the text: sign, digits, point, exponent.
 * With decimals and neither a point nor an exponent, the number is
 * divided by 10 to the decimals; shift divides it by 10 to the shift in
 * any case.  Both are applied to the decimal exponent, so the result is
 * the double nearest to the decimal meant. */
bool parse_number(const std::string &s, int decimals, int shift, double *value) {
  size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  bool point = false, exponent = false;
  while (i < n && ((s[i] >= '0' && s[i] <= '9') || (s[i] == '.' && !point))) {
    if (s[i] == '.') point = true;
    else ++digits;
    ++i;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    exponent = true;
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
      ++i;
      ++exp_digits;
    }
    if (exp_digits == 0) return false;
  }
  if (i != n) return false;
  const size_t mantissa_end = exponent ? s.find_first_of("eEdD") : n;
  long long e = exponent ? std::strtoll(s.c_str() + mantissa_end + 1, nullptr, 10) : 0;
  if (e > 100000 || e < -100000) e = e > 0 ? 100000 : -100000;  /* far past any double */
  e -= shift + (!point && !exponent ? decimals : 0);
  const std::string copy = s.substr(0, mantissa_end) + "E" + std::to_string(e);
  errno = 0;
  double v = std::strtod(copy.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(v)) return false;
  *value = v;
  return true;
}

int32_t finish(const std::string &s, int decimals, double *value, int shift = 0) {
  if (s.empty() || s == ".") {
    *value = missing();
    return 0;
  }
  double v = 0;
  if (!parse_number(s, decimals, shift, &v)) {
    *value = missing();
    return invalid_data;
  }
  *value = v;
  return 0;
}

int32_t invalid(double *value) {
  *value = missing();
  return invalid_data;
}

/* Drops one trailing percent sign; true when there was one. */
bool drop_percent(const char *text, int &length) {
  if (length == 0 || text[length - 1] != '%') return false;
  --length;
  trim(text, length);
  return true;
}

/*
 * COMMA and PERCENT: parentheses around the number make it negative (no
 * sign inside them then); commas, dollar signs, blanks and percent signs
 * in it are dropped.  With percent, one trailing percent sign, inside or
 * after the parentheses, divides the number by 100 (and the decimals are
 * not applied).
 */
int32_t read_grouped(const char *text, int length, int decimals, bool percent, double *value) {
  trim(text, length);
  bool per_cent = percent && drop_percent(text, length);
  const bool negative = length >= 2 && text[0] == '(' && text[length - 1] == ')';
  if (negative) {
    ++text;
    length -= 2;
    trim(text, length);
    if (percent && !per_cent) per_cent = drop_percent(text, length);
  }
  std::string s;
  for (int i = 0; i < length; ++i)
    if (text[i] != ',' && text[i] != '$' && text[i] != ' ' && text[i] != '%') s.push_back(text[i]);
  if (negative && (s.empty() || s == "." || s[0] == '-' || s[0] == '+')) return invalid(value);
  int32_t r = finish(s, per_cent ? 0 : decimals, value, per_cent ? 2 : 0);
  if (r == 0 && negative && !std::isnan(*value)) *value = -*value;
  return r;
}

}  // namespace

int32_t read_plain(const char *text, int length, int decimals, double *value) {
  trim(text, length);
  return finish(std::string(text, static_cast<size_t>(length < 0 ? 0 : length)), decimals, value);
}

int32_t read_comma(const char *text, int length, int decimals, double *value) {
  return read_grouped(text, length, decimals, false, value);
}

int32_t read_percent(const char *text, int length, int decimals, double *value) {
  return read_grouped(text, length, decimals, true, value);
}

int32_t read_hex(const char *text, int length, int decimals, double *value) {
  trim(text, length);
  if (length == 0) {
    *value = missing();
    return 0;
  }
  if (length > 16) {
    *value = missing();
    return invalid_data;
  }
  uint64_t bits = 0;
  for (int i = 0; i < length; ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : -1;
    if (digit < 0) {
      *value = missing();
      return invalid_data;
    }
    bits = bits << 4 | static_cast<uint64_t>(digit);
  }
  *value = static_cast<double>(bits);
  return 0;
}

}  // namespace hk::formats
