#include "hostkernel/charset.h"

#include "host/host_vector.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

bool latin1_upper(int c) { return c >= 0xC0 && c <= 0xDE && c != 0xD7; }
bool latin1_lower(int c) { return c >= 0xDF && c <= 0xFF && c != 0xF7; }
bool latin1_punct(int c) { return (c >= 0xA1 && c <= 0xBF) || c == 0xD7 || c == 0xF7; }

}  // namespace

void build_charset_tables(session_charset charset, uint8_t *upper, uint8_t *lower,
                          uint8_t *classes) {
  for (int c = 0; c < 256; ++c) {
    uint8_t bits = 0;
    upper[c] = lower[c] = static_cast<uint8_t>(c);
    if (c >= 'A' && c <= 'Z') {
      bits |= vek::char_class_upper;
      lower[c] = static_cast<uint8_t>(c + 32);
    } else if (c >= 'a' && c <= 'z') {
      bits |= vek::char_class_lower;
      upper[c] = static_cast<uint8_t>(c - 32);
    } else if (c >= '0' && c <= '9') {
      bits |= vek::char_class_digit;
    } else if (c == ' ' || (c >= 9 && c <= 13)) {
      bits |= vek::char_class_space;
    } else if (c > 32 && c < 127) {
      bits |= vek::char_class_punct;
    }
    if (c < 32 || c == 127) bits |= vek::char_class_control;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))
      bits |= vek::char_class_xdigit;

    if (charset == session_charset::latin1) {
      if (latin1_upper(c)) {
        bits |= vek::char_class_upper;
        lower[c] = static_cast<uint8_t>(c + 32);
      } else if (latin1_lower(c)) {
        bits |= vek::char_class_lower;
        if (c != 0xDF && c != 0xFF) upper[c] = static_cast<uint8_t>(c - 32);
      } else if (latin1_punct(c)) {
        bits |= vek::char_class_punct;
      }
      if (c >= 0x80 && c < 0xA0) bits |= vek::char_class_control;
    }
    classes[c] = bits;
  }
}

}  // namespace hk
