/*
 * Text routines of the kernel library that only vekplot links: a padded
 * copy, a collating comparison with blank padding, and an integer's
 * decimal text.
 */
#ifndef VEK_FRAME_KERNEL_GRAPH_TEXT_H
#define VEK_FRAME_KERNEL_GRAPH_TEXT_H

#include <cstdint>

namespace vek {

/* Copies min(length, capacity) bytes of source (overlap allowed).  A width
 * of 0 or more is the capacity and the rest is blank-filled; a negative
 * width w means capacity ~w and a NUL after the copy.  A null source
 * copies nothing.  Returns the bytes copied. */
int32_t kernel_copy_padded(const char *source, int32_t length, char *target, int32_t width);

/* 0 when a and b collate equal once the shorter is padded with blanks,
 * else the 1-based position of the first difference, negative when a is
 * the smaller.  Single-byte sessions compare through the upper-case table;
 * multi-byte sessions ask the host's collation. */
int32_t kernel_collate_compare_blank(const char *a, int32_t a_length, const char *b,
                                     int32_t b_length, int32_t reserved);

/* Same comparison through the given upper-case table (exposed for tests). */
int32_t kernel_collate_compare_blank_with(const uint8_t *upper, const char *a, int32_t a_length,
                                          const char *b, int32_t b_length);

/* Writes value's decimal digits (a leading "-" when negative) without a
 * terminator; returns the count (at most 11). */
int32_t kernel_int_to_text(int32_t value, char *target);

}  // namespace vek

#endif
