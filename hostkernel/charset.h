/*
 * The session's character tables: upper case, lower case and classes
 * (0x01 upper-case letter, 0x02 lower-case letter, 0x04 digit, 0x08 blank,
 * 0x10 punctuation, 0x40 control, 0x80 hexadecimal digit).
 */
#ifndef VEK_HOSTKERNEL_CHARSET_H
#define VEK_HOSTKERNEL_CHARSET_H

#include <cstdint>

namespace hk {

enum class session_charset;

void build_charset_tables(session_charset charset, uint8_t *upper, uint8_t *lower,
                          uint8_t *classes);

}  // namespace hk

#endif
