/*
 * Text services of the session encoding.
 */
#include <cstring>

#include "hostkernel/service.h"
#include "hostkernel/session.h"

namespace hk {

/* UTF-8 texts compare through the session's upper-case table byte by byte:
 * multi-byte sequences compare exactly, ASCII without regard to case. */
int32_t host_mbcs_equal_nocase(const char *a, int32_t a_length, const char *b, int32_t b_length) {
  if (a_length != b_length) return 0;
  if (a_length <= 0) return 1;
  if (a == nullptr || b == nullptr) return 0;
  const uint8_t *upper = session::current().upper_table();
  for (int32_t i = 0; i < a_length; ++i) {
    auto x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
    if (x != y && (x >= 0x80 || y >= 0x80 || upper[x] != upper[y])) return 0;
  }
  return 1;
}
HK_SERVICE(host_mbcs_equal_nocase);

int32_t host_compare_nocase(const char *a, const char *b, int32_t length) {
  if (length <= 0 || a == b) return 0;
  if (a == nullptr || b == nullptr) return a == nullptr ? -1 : 1;
  const uint8_t *upper = session::current().upper_table();
  for (int32_t i = 0; i < length; ++i) {
    int x = upper[static_cast<uint8_t>(a[i])], y = upper[static_cast<uint8_t>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}
HK_SERVICE(host_compare_nocase);

}  // namespace hk
