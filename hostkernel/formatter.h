/*
 * The host formatter: printf-like conversions for the log and format
 * services.
 *
 *   %[flags][width][.precision][length]conversion
 *   flags       - + blank # 0
 *   width       digits, or * (an int argument; negative means -)
 *   precision   digits, or * (an int argument; negative means none)
 *   length      hh h l ll j t L (q reads as ll)
 *   conversions d i u o x X c s p f F e E g G a A, and %% for a percent sign
 *
 * Two conversions are the host's own:
 *   %*s   a counted text: an int length, then a pointer to that many bytes
 *         (no NUL needed; a negative length or a null pointer writes nothing).
 *         A '*' in the width of %s always means this.
 *   %Nz   a level mark: takes no argument and writes nothing; N (0 when
 *         absent) becomes the level of the log line being formatted
 *         (host_log_printf keeps it in the line's record).
 *
 * Widths and precisions above 4096 are cut to 4096.  %s with a null pointer
 * writes "(null)".  %n and anything the table does not name are not
 * conversions: the text of such an item is written as it stands and takes
 * no argument.
 */
#ifndef VEK_HOSTKERNEL_FORMATTER_H
#define VEK_HOSTKERNEL_FORMATTER_H

#include <cstdarg>
#include <cstdint>
#include <string>

namespace hk {

constexpr int format_limit = 4096;

struct formatted {
  std::string text;
  int level = 0;          /* from the last %Nz, 0 when none */
};

/* Formats with args, which it reads on (the caller va_copies before, when
 * it needs the list again). */
formatted format_host(const char *format, va_list *args);

/* Copies at most capacity bytes of text to buffer, adds a NUL when room
 * remains, and returns the number of bytes copied. */
int32_t copy_to_buffer(const std::string &text, char *buffer, int32_t capacity);

/* Formats into buffer by the rule of copy_to_buffer (format_host, then the
 * copy; a repeated lone floating item is written in place). */
int32_t format_to_buffer(char *buffer, int32_t capacity, const char *format, va_list *args);

}  // namespace hk

#endif
