/*
 * Base64 with the standard alphabet and "=" padding.  Both functions work on
 * the caller's buffers, never allocate, and return 0 or -1.
 */
#ifndef VEK_SCRIPT_BASE64_H
#define VEK_SCRIPT_BASE64_H

#include <cstdint>

namespace vek {

/* Characters of a line in line mode. */
constexpr int32_t base64_line_length = 76;

/*
 * Room that base64_encode needs for length source bytes: 4 characters per
 * started group of 3, and in line mode a line feed per full line, the final
 * line feed and a NUL.  -1 for a negative length.
 */
int64_t base64_encoded_capacity(int64_t length, bool line_mode);

/*
 * Encodes length bytes into destination.  Without line mode the result is
 * the characters alone (no NUL); in line mode a line feed follows every 76
 * characters of full groups, and the result ends with a line feed and a NUL
 * (the NUL not counted in *length_out).  -1 when an argument is absent or
 * negative or capacity is below base64_encoded_capacity; nothing is written
 * then.
 */
int32_t base64_encode(const void *source, int32_t length, char *destination, int32_t capacity,
                      uint32_t *length_out, int32_t line_mode);

/*
 * Room that holds every result base64_decode can give for length
 * characters.
 */
int64_t base64_decoded_capacity(int64_t length);

/*
 * Decodes length characters into destination.  Carriage returns, line
 * feeds, blanks and tabs anywhere are skipped.  Decoding stops at padding
 * ("=") or at the end; what follows the padding is not looked at.  A last
 * group of 2 or 3 characters gives its 1 or 2 bytes, padded or not; a last
 * group of 1 character, or one whose padding is broken ("ab=c"), is refused.
 *
 * Returns 0, or -1 when an argument is absent, when destination cannot hold
 * the result (*length_out is not set then), or when the text is bad: a byte
 * outside the alphabet, "=" and the skipped white space before the point
 * where decoding stopped, or a last group that is refused.  Bad bytes are
 * skipped and decoding goes on, so *length_out is set to what was decoded.
 * No byte of destination past the decoded bytes is written, whatever its
 * capacity.
 */
int32_t base64_decode(const char *source, int32_t length, void *destination, int32_t capacity,
                      uint32_t *length_out);

}  // namespace vek

#endif
