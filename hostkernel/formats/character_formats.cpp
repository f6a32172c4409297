/*
 * Character formats ($, $CHAR, $UPCASE, $QUOTE, $HEX) and character
 * informats ($, $CHAR, $UPCASE, $QUOTE).  A format writes the text
 * left-aligned and blank-padded to its width (width 0: the text's own
 * length), never beyond the room it is given.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "hostkernel/formats/renderers.h"
#include "hostkernel/session.h"

namespace hk::formats {

namespace {

// The session's own upcase table decides when a session is current, so bytes outside a to z can
// change too; without one, just a to z do.
void upcase_in_place(char *text, int n) {
  if (session::has_current()) {
    const uint8_t *upper = session::current().upper_table();
    // The index goes through uint8_t because a plain char may be signed, and a byte from 0x80 up
    // would then index before the table.
    for (int i = 0; i < n; ++i) text[i] = static_cast<char>(upper[static_cast<uint8_t>(text[i])]);
    return;
  }
  for (int i = 0; i < n; ++i)
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
}

/* Copies up to the field's size (width, or the text's length for width 0,
 * at most capacity) and blank-fills the rest of the field. */
int place(const char *text, int length, int width, char *out, int capacity) {
  // The result counts the padding as well as the text: length 3, width 8 and capacity 5 give a
  // field of 5, three bytes copied, two blanks and a return of 5.
  int field = width > 0 ? width : length;
  field = std::min(field, capacity);
  int n = std::min(length, field);
  if (n > 0) std::memcpy(out, text, static_cast<size_t>(n));
  if (field > n) std::memset(out + n, ' ', static_cast<size_t>(field - n));
  return field < 0 ? 0 : field;
}

}  // namespace

int render_text_plain(const char *text, int length, int width, char *out, int capacity) {
  return place(text, length, width, out, capacity);
}

int render_text_upcase(const char *text, int length, int width, char *out, int capacity) {
  int n = place(text, length, width, out, capacity);
  // n includes the padding and may be less than length after a cut, so the smaller of the two
  // covers just the text bytes in out.
  upcase_in_place(out, std::min(n, length));
  return n;
}

int render_text_quote(const char *text, int length, int width, char *out, int capacity) {
  std::string quoted;
  quoted.reserve(static_cast<size_t>(length) + 2);
  quoted.push_back('"');
  for (int i = 0; i < length; ++i) {
    // Inner quotes are doubled before the width applies, so a narrow field can lose the closing
    // quote: a"b becomes "a""b", and width 4 leaves "a"".
    if (text[i] == '"') quoted.push_back('"');
    quoted.push_back(text[i]);
  }
  quoted.push_back('"');
  return place(quoted.data(), static_cast<int>(quoted.size()), width, out, capacity);
}

// Width counts hex digits, two to a byte, so an odd one can end in half a byte: AZ gives 415A, or
// 415 at width 3.
int render_text_hex(const char *text, int length, int width, char *out, int capacity) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(static_cast<size_t>(length) * 2);
  for (int i = 0; i < length; ++i) {
    auto b = static_cast<uint8_t>(text[i]);
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 0xF]);
  }
  return place(hex.data(), static_cast<int>(hex.size()), width, out, capacity);
}

// Nothing is padded here; bytes beyond capacity are dropped, and the return value doesn't tell the
// caller so.
int read_text_char(const char *text, int length, char *out, int capacity) {
  int n = std::min(length, capacity);
  if (n > 0) std::memcpy(out, text, static_cast<size_t>(n));
  return n < 0 ? 0 : n;
}

int read_text_plain(const char *text, int length, char *out, int capacity) {
  int start = 0;
  while (start < length && text[start] == ' ') ++start;
  // Leading blanks use up no capacity, while trailing ones are kept and counted.
  return read_text_char(text + start, length - start, out, capacity);
}

int read_text_upcase(const char *text, int length, char *out, int capacity) {
  int n = read_text_plain(text, length, out, capacity);
  upcase_in_place(out, n);
  return n;
}

int read_text_quote(const char *text, int length, char *out, int capacity) {
  int start = 0, end = length;
  while (start < end && text[start] == ' ') ++start;
  while (end > start && text[end - 1] == ' ') --end;
  // The minimum of two keeps a lone quote from serving as its own closing one. Text without a
  // matching pair is read as it stands, quotes included, less the outer blanks.
  if (end - start < 2 || (text[start] != '"' && text[start] != '\'') || text[end - 1] != text[start])
    return read_text_char(text + start, end - start, out, capacity);
  const char quote = text[start];
  int n = 0;
  for (int i = start + 1; i < end - 1 && n < capacity; ++i) {
    // The bound leaves the closing quote out of any pair. 'it''s' reads as it's with n = 4; an
    // unpaired inner quote is kept.
    if (text[i] == quote && i + 1 < end - 1 && text[i + 1] == quote) ++i;
    out[n++] = text[i];
  }
  return n;
}

}  // namespace hk::formats
