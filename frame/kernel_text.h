/*
 * Text helpers of the kernel library: counted texts (pointer and length, no
 * terminator) and blank-padded fixed-width names.  Pure functions over the
 * caller's memory; only kernel_name_equal in a multi-byte session calls a host
 * service.  Lengths are signed 32-bit unless a signature says otherwise.
 */
#ifndef VEK_FRAME_KERNEL_TEXT_H
#define VEK_FRAME_KERNEL_TEXT_H

#include <cstdint>

namespace vek {

/* 1 when the names are equal without regard to case under the session's
 * tables (or its multi-byte service), else 0.  Different lengths: 0. */
int32_t kernel_name_equal(const char *a, int32_t a_length, const char *b, int32_t b_length);

/* kernel_name_equal for a single-byte encoding whose upper-case table
 * (256 bytes) is given. */
int32_t kernel_name_equal_with(const uint8_t *upper, const char *a, int32_t a_length,
                               const char *b, int32_t b_length);

/* 0-based position of the first occurrence of needle in haystack, or -1.
 * A needle length of 0 (or a null needle) gives 0; a negative one means
 * needle is NUL-terminated. */
int32_t kernel_find_counted(const char *haystack, int32_t haystack_length, const char *needle,
                            int32_t needle_length);

/* 0-based index of the first byte equal to byte, or -1 (also for a null
 * buffer or a length below 1). */
int32_t kernel_scan_byte(const char *buffer, int32_t length, char byte);

/* kernel_scan_byte for a buffer that is never null. */
int32_t kernel_scan_byte_nn(const char *buffer, int32_t length, char byte);

/* 0-based index of the first byte different from byte, or -1 (also for a
 * null buffer or a length below 1). */
int32_t kernel_span_byte(const char *buffer, int32_t length, char byte);

/* Copies count bytes from source to destination (source first); a count
 * below 1 copies nothing.  Overlapping ranges are copied as by memmove. */
void kernel_move(const void *source, void *destination, int32_t count);

/* 0 when a and b are equal once the shorter is padded with pad, else -p or
 * +p for the 1-based position p of the first difference (sign of a's byte
 * against b's, unsigned).  A null text counts as empty. */
int32_t kernel_compare_padded(const char *a, int32_t a_length, const char *b, int32_t b_length,
                              char pad);

/* The length of text without its trailing blanks (0x20 only). */
uint64_t kernel_trimmed_length(const char *text, uint64_t length);

/*
 * Joins count pieces, each given as a (const char *, int32_t length) pair,
 * into buffer.  A size of 0 or more is the capacity and the unused rest is
 * blank-filled; a negative size n means capacity -n - 1 and a NUL after the
 * joined text.  A separator of 0 or more puts its low byte between pieces.
 * Returns the bytes of pieces and separators written.
 */
int32_t kernel_join(char *buffer, int32_t size, int32_t separator, int32_t count, ...);

/* kernel_compare_padded with a blank pad and 64-bit lengths. */
int64_t kernel_compare_blank(const char *a, int64_t a_length, const char *b, int64_t b_length);

/* Justifies the non-blank part of the field in place: mode C/c centres it,
 * L/l moves it to the start, R/r to the end, any other mode leaves it.
 * length_out gets its length and offset_out its new offset (either may be
 * null); a field of blanks only gives 0 for both. */
void kernel_justify(char *text, int32_t length, char mode, int32_t *length_out,
                    int32_t *offset_out);

/* Length of a NUL-terminated text; 0 for a null pointer. */
int32_t kernel_strlen(const char *text);

/* Reduces each run of ch in text to its first byte, in place.  A positive
 * length keeps the field length (the freed tail becomes blanks) and is
 * returned; a negative one means text is NUL-terminated, and the new length
 * is returned with a NUL after it; 0 gives 0. */
int32_t collapse_char_runs(char *text, int32_t length, char ch);

}  // namespace vek

#endif
