/*
 * The colour record that host_color_to_rgb fills.
 */
#ifndef VEK_HOST_COLOR_H
#define VEK_HOST_COLOR_H

#include <cstddef>
#include <cstdint>

namespace vek {

struct color_record {
  uint8_t host[8];        /* 0: the host's, not read */
  uint8_t red;            /* 8 */
  uint8_t green;          /* 9 */
  uint8_t blue;           /* 10 */
  uint8_t alpha;          /* 11 */
  char kind;              /* 12: color_kind_* */
  char text[7];           /* 13: "#RRGGBB", not terminated */
};
static_assert(sizeof(color_record) == 20);
static_assert(offsetof(color_record, red) == 8);
static_assert(offsetof(color_record, alpha) == 11);
static_assert(offsetof(color_record, kind) == 12);
static_assert(offsetof(color_record, text) == 13);

/* Kinds of colour: named, given in hexadecimal, or clear (no colour to show:
 * its channels say nothing). */
constexpr char color_kind_named = 'n';
constexpr char color_kind_hex = 'x';
constexpr char color_kind_clear = 'c';

}  // namespace vek

#endif
