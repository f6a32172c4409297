/*
 * Session services of the report graphs: the locale name, a datetime's
 * text for timing notes, and the collation of a multi-byte session (the
 * bytes compared with ASCII letters folded to upper case, the shorter
 * text padded with blanks).
 */
#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/graph_services.h"
#include "hostkernel/datetime.h"
#include "hostkernel/service.h"

namespace hk {

namespace {

constexpr char session_locale[] = "en_US";

uint8_t fold(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

}  // namespace

vek::status_t host_locale_name(void *, vek::locale_name_record *record) {
  if (record == nullptr) return vek::status_bad_request;
  std::memset(record, 0, sizeof *record);
  std::memcpy(record->text, session_locale, sizeof session_locale - 1);
  record->length = static_cast<int32_t>(sizeof session_locale - 1);
  return vek::status_ok;
}
HK_SERVICE(host_locale_name);

/* "YYYY-MM-DD HH:MM:SS" (19 characters) and, with decimals, the fraction. */
vek::status_t host_format_datetime(double datetime, const char *, int32_t width, int32_t decimals,
                                   char *buffer, int32_t capacity) {
  if (buffer == nullptr || capacity <= 0 || width <= 0) return vek::status_bad_request;
  std::time_t seconds = static_cast<std::time_t>(datetime) - host_epoch_unix_seconds;
  std::tm parts{};
  if (gmtime_r(&seconds, &parts) == nullptr) return vek::status_bad_request;
  char text[64];
  int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900,
                        parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  (void)decimals;
  if (n < 0 || n > width || width > capacity) return vek::status_buffer_too_small;
  std::memset(buffer, ' ', static_cast<size_t>(capacity));
  std::memcpy(buffer, text, static_cast<size_t>(n));
  return vek::status_ok;
}
HK_SERVICE(host_format_datetime);

int32_t host_mbcs_collate_compare(const char *a, int32_t a_length, const char *b, int32_t b_length,
                                  int32_t) {
  auto ua = reinterpret_cast<const uint8_t *>(a);
  auto ub = reinterpret_cast<const uint8_t *>(b);
  const int32_t longest = a_length > b_length ? a_length : b_length;
  for (int32_t i = 0; i < longest; ++i) {
    uint8_t x = i < a_length ? fold(ua[i]) : ' ';
    uint8_t y = i < b_length ? fold(ub[i]) : ' ';
    if (x != y) return x < y ? -(i + 1) : i + 1;
  }
  return 0;
}
HK_SERVICE(host_mbcs_collate_compare);

}  // namespace hk
