/*
 * Numeric informats: w.d (also BEST and E), COMMA (also DOLLAR), PERCENT
 * and HEX.  Blanks around the number do not matter; an empty text or a
 * lone period reads as the missing value.  With decimals d, a number
 * written without a point or an exponent is divided by 10 to the d.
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

/* A decimal number that fills the text: sign, digits, point, exponent. */
bool parse_number(const std::string &s, double *value, bool *scaled_form) {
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
  std::string copy = s;
  for (char &c : copy)
    if (c == 'd' || c == 'D') c = 'E';
  errno = 0;
  double v = std::strtod(copy.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(v)) return false;
  *value = v;
  *scaled_form = !point && !exponent;
  return true;
}

int32_t finish(const std::string &s, int decimals, double *value) {
  if (s.empty() || s == ".") {
    *value = missing();
    return 0;
  }
  double v = 0;
  bool scaled = false;
  if (!parse_number(s, &v, &scaled)) {
    *value = missing();
    return invalid_data;
  }
  if (scaled && decimals > 0) v /= std::pow(10.0, decimals);
  *value = v;
  return 0;
}

}  // namespace

int32_t read_plain(const char *text, int length, int decimals, double *value) {
  trim(text, length);
  return finish(std::string(text, static_cast<size_t>(length < 0 ? 0 : length)), decimals, value);
}

int32_t read_comma(const char *text, int length, int decimals, double *value) {
  trim(text, length);
  const bool negative = length >= 2 && text[0] == '(' && text[length - 1] == ')';
  if (negative) {
    ++text;
    length -= 2;
  }
  std::string s;
  for (int i = 0; i < length; ++i)
    if (text[i] != ',' && text[i] != '$' && text[i] != ' ' && text[i] != '%') s.push_back(text[i]);
  int32_t r = finish(s, decimals, value);
  if (r == 0 && negative && !std::isnan(*value)) *value = -*value;
  return r;
}

int32_t read_percent(const char *text, int length, int decimals, double *value) {
  trim(text, length);
  if (length > 0 && text[length - 1] == '%') {
    int32_t r = read_comma(text, length - 1, 0, value);
    if (r == 0 && !std::isnan(*value)) *value /= 100;
    return r;
  }
  return read_comma(text, length, decimals, value);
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
