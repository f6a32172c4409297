/*
 * Session services: numbers read from text, case mapping with the session
 * tables, the timer, the end of the current task, and the id/name registry.
 */
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "hostkernel/names.h"
#include "hostkernel/service.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

/* The length of the decimal number at the start of s (sign, digits, point,
 * digits, exponent), 0 when there is none. */
size_t decimal_length(const char *s) {
  const char *p = s;
  if (*p == '+' || *p == '-') ++p;
  const char *digits = p;
  while (is_digit(*p)) ++p;
  bool whole = p > digits;
  bool fraction = false;
  if (*p == '.') {
    const char *f = ++p;
    while (is_digit(*p)) ++p;
    fraction = p > f;
  }
  if (!whole && !fraction) return 0;
  if (*p == 'e' || *p == 'E') {
    const char *e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    if (is_digit(*e)) {
      while (is_digit(*e)) ++e;
      p = e;
    }
  }
  return static_cast<size_t>(p - s);
}

locale_t c_locale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

void map_in_place(char *text, int32_t length, const uint8_t *table) {
  if (text == nullptr || length <= 0) return;
  for (int32_t i = 0; i < length; ++i)
    text[i] = static_cast<char>(table[static_cast<uint8_t>(text[i])]);
}

}  // namespace

/* Decimal only: "0x10" reads 0 and stops at the x; "inf" and "nan" are no
 * numbers.  Out of range gives what strtod gives (a huge value or 0). */
double host_text_to_double(const char *text, char **end) {
  if (end) *end = const_cast<char *>(text);
  if (text == nullptr) return 0.0;
  const char *p = text;
  while (is_blank(*p)) ++p;
  size_t n = decimal_length(p);
  if (n == 0) return 0.0;
  std::string number(p, n);
  double value = strtod_l(number.c_str(), nullptr, c_locale());
  if (end) *end = const_cast<char *>(p + n);
  return value;
}
HK_SERVICE(host_text_to_double);

/* strtoul in the base given (2 to 36, or 0 for the C prefixes); base 16
 * takes an optional "0x". */
uint64_t host_text_to_integer(const char *text, char **end, int32_t base) {
  if (end) *end = const_cast<char *>(text);
  if (text == nullptr || base < 0 || base == 1 || base > 36) return 0;
  return std::strtoull(text, end, base);
}
HK_SERVICE(host_text_to_integer);

void host_lowercase_in_place(char *text, int32_t length) {
  map_in_place(text, length, session::current().lower_table());
}
HK_SERVICE(host_lowercase_in_place);

void host_uppercase_in_place(char *text, int32_t length) {
  map_in_place(text, length, session::current().upper_table());
}
HK_SERVICE(host_uppercase_in_place);

/* Nanoseconds of a monotonic clock. */
int64_t host_timer_now(void) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
HK_SERVICE(host_timer_now);

double host_timer_elapsed(int64_t start, int64_t end) {
  return static_cast<double>(end - start) / 1e9;
}
HK_SERVICE(host_timer_elapsed);

/* The stand-in runs one task, the job vekhost was given: ending it ends the
 * process, after the log has said so. */
[[noreturn]] void host_abort(int32_t code, int32_t detail) {
  if (session::has_current()) {
    hk::log &log = session::current().log();
    log.line("ERROR: The task was ended (code " + std::to_string(code) + ", detail " +
             std::to_string(detail) + ").");
    log.flush();
  }
  std::fflush(nullptr);
  _exit(1);
}
HK_SERVICE(host_abort);

int32_t host_object_id_to_name(uint32_t id, const char **name) {
  std::string_view n = id_name(id);
  if (name) *name = n.empty() ? "" : n.data();
  return static_cast<int32_t>(n.size());
}
HK_SERVICE(host_object_id_to_name);

/* A negative length reads a NUL-terminated name. */
int32_t host_object_name_to_id(const char *name, int32_t length) {
  if (name == nullptr) return -1;
  size_t n = length < 0 ? std::strlen(name) : static_cast<size_t>(length);
  return name_id(std::string_view(name, n));
}
HK_SERVICE(host_object_name_to_id);

}  // namespace hk
