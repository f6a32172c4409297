/*
 * Fills text fields, orders texts and writes integers in memory the caller owns, reporting byte
 * counts or signed positions. Ordering depends on the session: a multi-byte one hands the whole
 * comparison to the host, any other folds both texts byte by byte through its upper-case table.
 * Apart from that dispatch the routines work independently.
 */
#include "frame/kernel_graph_text.h"

#include <algorithm>
#include <cstring>

#include "frame/globals.h"
#include "host/graph_services.h"

namespace vek {

int32_t kernel_copy_padded(const char *source, int32_t length, char *target, int32_t width) {
  const bool nul_mode = width < 0;
  // ~width is -width - 1, so a width of -9 describes a 9-byte target: at most 8 bytes copied, then
  // the NUL.
  const int32_t capacity = nul_mode ? ~width : width;
  int32_t copied = 0;
  if (source != nullptr && length > 0) {
    copied = std::min(length, capacity);
    std::memmove(target, source, static_cast<size_t>(copied));
  }
  if (nul_mode)
    target[copied] = 0;
  else if (capacity > copied)
    std::memset(target + copied, ' ', static_cast<size_t>(capacity - copied));
  return copied;
}

int32_t kernel_collate_compare_blank_with(const uint8_t *upper, const char *a, int32_t a_length,
                                          const char *b, int32_t b_length) {
  auto ua = reinterpret_cast<const uint8_t *>(a);
  auto ub = reinterpret_cast<const uint8_t *>(b);
  const int32_t common = std::min(a_length, b_length);
  for (int32_t i = 0; i < common; ++i) {
    uint8_t x = upper[ua[i]], y = upper[ub[i]];
    if (x != y) return x < y ? -(i + 1) : i + 1;
  }
  /* The longer text's rest against blanks. */
  const bool a_longer = a_length > b_length;
  const uint8_t *rest = a_longer ? ua : ub;
  for (int32_t i = common; i < std::max(a_length, b_length); ++i) {
    uint8_t x = upper[rest[i]];
    if (x == ' ') continue;
    const bool longer_greater = x > ' ';
    // If '!' folds to itself, "AB!" against "AB" gives 3, and -3 with the sides swapped.
    return (a_longer == longer_greater) ? i + 1 : -(i + 1);
  }
  return 0;
}

int32_t kernel_collate_compare_blank(const char *a, int32_t a_length, const char *b,
                                     int32_t b_length, int32_t reserved) {
  if (session_is_multibyte())
    return host_mbcs_collate_compare(a, a_length, b, b_length, reserved);
  return kernel_collate_compare_blank_with(session_upper_table(), a, a_length, b, b_length);
}

int32_t kernel_int_to_text(int32_t value, char *target) {
  char digits[11];
  int32_t n = 0;
  /* Work in the negative range so that the smallest value has its digits. */
  int64_t v = value;
  bool negative = v < 0;
  if (!negative) v = -v;
  do {
    // v is never positive here, so subtracting its remainder adds the digit: 42 runs as -42 and
    // stores '2', then '4', which the last loop reverses.
    digits[n++] = static_cast<char>('0' - (v % 10));
    v /= 10;
  } while (v != 0);
  int32_t written = 0;
  if (negative) target[written++] = '-';
  while (n > 0) target[written++] = digits[--n];
  return written;
}

}  // namespace vek
