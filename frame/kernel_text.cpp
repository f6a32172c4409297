/*
 * Compares, searches, trims, joins and justifies counted texts in the caller's memory, without
 * allocating. Both padded comparisons run through one 64-bit core, which checks the common part
 * and then the longer text's tail against the pad. Name equality goes to the host in a multi-byte
 * session and through an upper-case table otherwise. Runs of equal bytes or blanks are passed
 * eight at a time where that pays, and single bytes settle the rest. Several routines read a
 * negative length or size as a request for NUL termination.
 */
#include "frame/kernel_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "frame/globals.h"
#include "host/services.h"

namespace vek {

namespace {

constexpr char blank = ' ';
// Multiplying a byte by this repeats it in all eight lanes: 0x20 becomes 0x2020202020202020.
constexpr uint64_t byte_lanes = 0x0101010101010101ULL;

uint64_t load_word(const char *p) {
  uint64_t w;
  // Copying through memcpy lets p have any alignment. The words are only tested for equality, so
  // the machine's byte order does not affect a result.
  std::memcpy(&w, p, sizeof w);
  return w;
}

/* Sign convention of the padded comparisons: -position when the left side's
 * byte is the smaller, else +position. */
int64_t signed_position(uint8_t left, uint8_t right, int64_t index) {
  // The index is 0-based and the result 1-based, which keeps 0 free to mean equal. Callers pass
  // only bytes that differ.
  return left < right ? -(index + 1) : index + 1;
}

/* First byte of text[from, length) that differs from pad, as a signed
 * position; the text stands on the left when text_is_left, else the pad does. */
int64_t compare_tail(const char *text, int64_t from, int64_t length, uint8_t pad,
                     bool text_is_left) {
  const uint64_t pad_word = pad * byte_lanes;
  int64_t i = from;
  while (i + 8 <= length && load_word(text + i) == pad_word) i += 8;
  for (; i < length; ++i) {
    auto c = static_cast<uint8_t>(text[i]);
    if (c != pad) return text_is_left ? signed_position(c, pad, i) : signed_position(pad, c, i);
  }
  return 0;
}

int64_t compare_padded(const char *a, int64_t a_length, const char *b, int64_t b_length,
                       uint8_t pad) {
  // Null and negative lengths become 0 before the minimum is taken, so the loops below never read
  // through a null pointer.
  if (a == nullptr || a_length < 0) a_length = 0;
  if (b == nullptr || b_length < 0) b_length = 0;
  const int64_t common = std::min(a_length, b_length);
  int64_t i = 0;
  while (i + 8 <= common && load_word(a + i) == load_word(b + i)) i += 8;
  // Starts at the first unequal word, or at the last few bytes, and finds the exact position
  // there.
  for (; i < common; ++i) {
    auto ca = static_cast<uint8_t>(a[i]);
    auto cb = static_cast<uint8_t>(b[i]);
    if (ca != cb) return signed_position(ca, cb, i);
  }
  if (a_length > common) return compare_tail(a, common, a_length, pad, true);
  // With a blank pad, "ab" against "abc" arrives here: blank is below 'c' at index 2, so the
  // result is -3.
  if (b_length > common) return compare_tail(b, common, b_length, pad, false);
  return 0;
}

}  // namespace

int32_t kernel_name_equal_with(const uint8_t *upper, const char *a, int32_t a_length,
                               const char *b, int32_t b_length) {
  if (a_length != b_length) return 0;
  // Equal lengths of 0 or less match even when a pointer is null, so this test has to precede the
  // null check.
  if (a_length <= 0 || a == b) return 1;
  if (a == nullptr || b == nullptr) return 0;
  for (int32_t i = 0; i < a_length; ++i) {
    if (upper[static_cast<uint8_t>(a[i])] != upper[static_cast<uint8_t>(b[i])]) return 0;
  }
  return 1;
}

int32_t kernel_name_equal(const char *a, int32_t a_length, const char *b, int32_t b_length) {
  // Names of different lengths are settled here, without asking the host service.
  if (a_length != b_length) return 0;
  if (session_is_multibyte()) return host_mbcs_equal_nocase(a, a_length, b, b_length);
  return kernel_name_equal_with(session_upper_table(), a, a_length, b, b_length);
}

int32_t kernel_find_counted(const char *haystack, int32_t haystack_length, const char *needle,
                            int32_t needle_length) {
  // Tested before the haystack, so an empty needle is found at 0 even in a null or empty haystack.
  if (needle_length == 0 || needle == nullptr) return 0;
  const size_t n = needle_length < 0 ? std::strlen(needle) : static_cast<size_t>(needle_length);
  if (n == 0) return 0;
  if (haystack == nullptr || haystack_length <= 0) return -1;
  const auto h = static_cast<size_t>(haystack_length);
  if (n > h) return -1;
  for (size_t pos = 0; pos + n <= h; ++pos) {
    // The first byte filters the candidates before the rest is compared. For "AC" in "ABAC",
    // position 0 passes the filter but fails on 'B', and position 2 is returned.
    if (haystack[pos] == needle[0] && std::memcmp(haystack + pos + 1, needle + 1, n - 1) == 0)
      return static_cast<int32_t>(pos);
  }
  return -1;
}

int32_t kernel_scan_byte_nn(const char *buffer, int32_t length, char byte) {
  // A negative length must stop here, because the cast to size_t would turn it into a huge count.
  if (length < 1) return -1;
  const void *hit = std::memchr(buffer, static_cast<uint8_t>(byte), static_cast<size_t>(length));
  return hit ? static_cast<int32_t>(static_cast<const char *>(hit) - buffer) : -1;
}

int32_t kernel_scan_byte(const char *buffer, int32_t length, char byte) {
  if (buffer == nullptr) return -1;
  return kernel_scan_byte_nn(buffer, length, byte);
}

int32_t kernel_span_byte(const char *buffer, int32_t length, char byte) {
  if (buffer == nullptr || length < 1) return -1;
  for (int32_t i = 0; i < length; ++i) {
    if (buffer[i] != byte) return i;
  }
  return -1;
}

void kernel_move(const void *source, void *destination, int32_t count) {
  if (count < 1 || source == nullptr || destination == nullptr) return;
  std::memmove(destination, source, static_cast<size_t>(count));
}

int32_t kernel_compare_padded(const char *a, int32_t a_length, const char *b, int32_t b_length,
                              char pad) {
  // Narrowing loses nothing: positions never exceed the longer 32-bit length.
  return static_cast<int32_t>(compare_padded(a, a_length, b, b_length, static_cast<uint8_t>(pad)));
}

int64_t kernel_compare_blank(const char *a, int64_t a_length, const char *b, int64_t b_length) {
  return compare_padded(a, a_length, b, b_length, static_cast<uint8_t>(blank));
}

uint64_t kernel_trimmed_length(const char *text, uint64_t length) {
  if (text == nullptr) return 0;
  const uint64_t blank_word = static_cast<uint8_t>(blank) * byte_lanes;
  while (length >= 8 && load_word(text + length - 8) == blank_word) length -= 8;
  while (length > 0 && text[length - 1] == blank) --length;
  return length;
}

int32_t kernel_join(char *buffer, int32_t size, int32_t separator, int32_t count, ...) {
  if (buffer == nullptr) return 0;
  // Widened before negating, so the smallest int32_t does not overflow. A size of -9 gives a
  // capacity of 8, leaving the ninth byte for the NUL.
  const int64_t capacity = size < 0 ? -static_cast<int64_t>(size) - 1 : size;
  int64_t written = 0;
  va_list pieces;
  va_start(pieces, count);
  for (int32_t i = 0; i < count && written < capacity; ++i) {
    const char *piece = va_arg(pieces, const char *);
    // Both arguments of a pair are taken even when the piece is null or empty, which keeps the
    // following pairs aligned.
    const int32_t piece_length = va_arg(pieces, int32_t);
    if (piece != nullptr && piece_length > 0) {
      const int64_t n = std::min<int64_t>(piece_length, capacity - written);
      std::memcpy(buffer + written, piece, static_cast<size_t>(n));
      written += n;
    }
    // An empty piece still gets its separator: "A", "" and "B" joined with ',' give "A,,B". None
    // follows the last piece, and a full buffer drops it.
    if (separator >= 0 && i + 1 < count && written < capacity)
      buffer[written++] = static_cast<char>(separator & 0xFF);
  }
  va_end(pieces);
  if (size < 0)
    buffer[written] = '\0';
  else
    std::memset(buffer + written, blank, static_cast<size_t>(capacity - written));
  return static_cast<int32_t>(written);
}

void kernel_justify(char *text, int32_t length, char mode, int32_t *length_out,
                    int32_t *offset_out) {
  int32_t first = 0;
  if (text != nullptr)
    while (first < length && text[first] == blank) ++first;
  if (text == nullptr || first >= length) {
    if (length_out) *length_out = 0;
    if (offset_out) *offset_out = 0;
    return;
  }
  // The backward scan needs no lower bound, since text[first] is known to be non-blank.
  int32_t last = length - 1;
  while (text[last] == blank) --last;
  const int32_t part = last - first + 1;

  int32_t to = first;
  switch (mode) {
    // An odd blank goes to the right: a part of 2 in a field of 7 starts at offset 2, with 3
    // blanks after it.
    case 'C': case 'c': to = (length - part) / 2; break;
    case 'L': case 'l': to = 0; break;
    case 'R': case 'r': to = length - part; break;
    default: break;
  }
  if (to != first) {
    // The old and new places may overlap, hence memmove. The move must come before the blank
    // fills, which could otherwise overwrite part of the text.
    std::memmove(text + to, text + first, static_cast<size_t>(part));
    /* Outside the part the field held only blanks and vacated bytes. */
    std::memset(text, blank, static_cast<size_t>(to));
    std::memset(text + to + part, blank, static_cast<size_t>(length - to - part));
  }
  if (length_out) *length_out = part;
  if (offset_out) *offset_out = to;
}

int32_t kernel_strlen(const char *text) {
  return text ? static_cast<int32_t>(std::strlen(text)) : 0;
}

int32_t collapse_char_runs(char *text, int32_t length, char ch) {
  if (text == nullptr || length == 0) return 0;
  const size_t n = length > 0 ? static_cast<size_t>(length) : std::strlen(text);
  size_t out = 0;
  bool in_run = false;
  for (size_t i = 0; i < n; ++i) {
    const bool is_ch = text[i] == ch;
    // out never passes i, so writing in place cannot destroy bytes still to be read. With '-' as
    // ch, "a--b" becomes "a-b": length 4 adds a blank and returns 4, while a negative length ends
    // it with a NUL and returns 3.
    if (!(is_ch && in_run)) text[out++] = text[i];
    in_run = is_ch;
  }
  if (length > 0) {
    std::memset(text + out, blank, n - out);
    return length;
  }
  text[out] = '\0';
  return static_cast<int32_t>(out);
}

}  // namespace vek
