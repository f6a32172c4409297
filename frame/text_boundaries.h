/*
 * Where a text may be cut without splitting a character: between the two
 * halves of a UTF-16 surrogate pair or inside a UTF-8 sequence it may not.
 */
#ifndef VEK_FRAME_TEXT_BOUNDARIES_H
#define VEK_FRAME_TEXT_BOUNDARIES_H

#include <cstddef>
#include <cstdint>

namespace vek {

constexpr bool utf16_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool utf16_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool utf8_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

/* The units of text (length units) to keep when at most limit may be kept:
 * limit, or one less when that would split a surrogate pair. */
constexpr size_t utf16_cut(const char16_t *text, size_t length, size_t limit) {
  if (limit >= length) return length;
  if (limit > 0 && utf16_high_surrogate(text[limit - 1]) && utf16_low_surrogate(text[limit]))
    return limit - 1;
  return limit;
}

/* The bytes of a UTF-8 text to keep when at most limit may be kept: the
 * cut moves back to the start of the sequence it would split (a sequence
 * is at most 4 bytes; bytes that are no UTF-8 are cut where they stand). */
constexpr size_t utf8_cut(const char *text, size_t length, size_t limit) {
  if (limit >= length) return length;
  for (size_t back = 0; back < 4 && back <= limit; ++back) {
    size_t at = limit - back;
    if (!utf8_continuation(static_cast<unsigned char>(text[at]))) return at;
  }
  return limit;
}

}  // namespace vek

#endif
