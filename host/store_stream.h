/*
 * Store streams: the fields a loader reads, and the dimension record into
 * which a stored width or height text is converted.
 */
#ifndef VEK_HOST_STORE_STREAM_H
#define VEK_HOST_STORE_STREAM_H

#include <cstddef>
#include <cstdint>

namespace vek {

/* The fields of a store stream that a loader reads. */
struct store_stream {
  int32_t offset;                         /* 0: the current read offset */
  int32_t reserved0;
  void *reserved1[5];
  const uint8_t *buffer;                  /* 48: word 6 */
  int32_t length;                         /* 56: bytes of data */
  int32_t reserved2;
};
static_assert(offsetof(store_stream, offset) == 0);
static_assert(offsetof(store_stream, buffer) == 6 * 8);
static_assert(offsetof(store_stream, length) == 56);
static_assert(sizeof(store_stream) == 64);

/* The unit of a dimension; a number without a unit is in pixels. */
enum dimension_unit : int32_t {
  dimension_pixels = 1,                   /* PX or no unit */
  dimension_points = 2,                   /* PT */
  dimension_inches = 3,                   /* IN */
  dimension_centimeters = 4,              /* CM */
  dimension_millimeters = 5,              /* MM */
  dimension_percent = 6,                  /* % or PCT */
  dimension_scaled_pixels = 7,            /* SPX$ */
};

/* A dimension converted from its text ("100%", "2.5in"); text points at
 * the text it was converted from. */
struct dimension_record {
  double value;
  int32_t unit;
  int32_t text_length;
  const char *text;
};
static_assert(sizeof(dimension_record) == 24);
static_assert(offsetof(dimension_record, unit) == 8);
static_assert(offsetof(dimension_record, text_length) == 12);
static_assert(offsetof(dimension_record, text) == 16);

}  // namespace vek

#endif
