/*
 * The range text of an HTTP get: comma-separated items, each "first-second",
 * "first-" or "-last", blanks allowed around an item, numbers of decimal
 * digits only that fit 64 bits.  Items with nothing between their commas
 * are skipped; a text with no item at all asks for the one range 0-0.
 */
#ifndef VEK_SCRIPT_LIB_HTTP_RANGE_H
#define VEK_SCRIPT_LIB_HTTP_RANGE_H

#include <cstddef>

#include "host/http.h"

namespace vek {

enum class range_parse_result {
  ok,
  malformed,     /* an item without '-', or a number that is not digits */
  too_many,      /* an item that would need an eleventh range */
};

/* Fills ranges[0 .. *count) and links each to the next (the last to null).
 * On failure *count holds the ranges parsed before the failing item. */
range_parse_result parse_range_list(const char *text, size_t length,
                                    http_byte_range (&ranges)[http_max_ranges], int *count);

/* Bytes of a malformed range text that its message shows. */
constexpr size_t range_text_shown = 50;

}  // namespace vek

#endif
