/*
 * The records of the host's formats, informats and functions: parsing a
 * format specification, a format's limits, applying a format or informat,
 * and a host function's descriptor and argument block.  Bytes that no
 * module reads are the host's and are declared as reserved.
 */
#ifndef VEK_HOST_FORMAT_H
#define VEK_HOST_FORMAT_H

#include <cstddef>
#include <cstdint>

namespace vek {

/* Kinds of host_format_create. */
constexpr int32_t format_kind_format = 'F';
constexpr int32_t format_kind_informat = 'I';
constexpr int32_t format_kind_function = 'U';

/* Name field that host_format_parse fills: blank-padded, not terminated. */
constexpr size_t format_name_field_size = 32;

/* A format specification to parse ("COMMA10.2", "$UPCASE8.", "DATE9."). */
struct format_parse_request {
  uint8_t reserved0[42];
  uint16_t text_length;     /* 42 */
  uint8_t reserved1[4];
  const char *text;         /* 48 */
  uint8_t reserved2[120];
};
static_assert(sizeof(format_parse_request) == 176);
static_assert(offsetof(format_parse_request, text_length) == 42);
static_assert(offsetof(format_parse_request, text) == 48);

/* The limits of a format or informat, filled by host_format_create. */
struct format_limits {
  int16_t min_width;        /* 0 */
  int16_t max_width;        /* 2 */
  int16_t default_width;    /* 4 */
  int16_t reserved0;        /* 6 */
  int16_t min_decimals;     /* 8 */
  int16_t max_decimals;     /* 10 */
  int16_t default_decimals; /* 12 */
  int16_t reserved1;        /* 14 */
};
static_assert(sizeof(format_limits) == 16);
static_assert(offsetof(format_limits, max_width) == 2);
static_assert(offsetof(format_limits, default_width) == 4);
static_assert(offsetof(format_limits, min_decimals) == 8);
static_assert(offsetof(format_limits, max_decimals) == 10);
static_assert(offsetof(format_limits, default_decimals) == 12);

/*
 * Applying a format (value: a double or a text) or an informat (value: a
 * text).  On return the capacity field and the output length both hold the
 * number of bytes written to the output.
 */
struct format_apply_request {
  uint32_t width;           /* 0 */
  uint32_t decimals;        /* 4 */
  const void *value;        /* 8 */
  uint32_t value_length;    /* 16 */
  uint32_t reserved0;       /* 20 */
  void *output;             /* 24 */
  uint32_t capacity;        /* 32 */
  uint32_t output_length;   /* 36 */
  uint64_t reserved1;       /* 40 */
  void *environment;        /* 48 */
  uint8_t reserved2[24];    /* 56 */
};
static_assert(sizeof(format_apply_request) == 80);
static_assert(offsetof(format_apply_request, decimals) == 4);
static_assert(offsetof(format_apply_request, value) == 8);
static_assert(offsetof(format_apply_request, value_length) == 16);
static_assert(offsetof(format_apply_request, output) == 24);
static_assert(offsetof(format_apply_request, capacity) == 32);
static_assert(offsetof(format_apply_request, output_length) == 36);
static_assert(offsetof(format_apply_request, environment) == 48);

/* A host function's descriptor, filled by host_format_create (kind 'U'). */
struct function_descriptor {
  uint32_t reserved0;       /* 0: the host's */
  int16_t min_arguments;    /* 4 */
  int16_t max_arguments;    /* 6 */
  uint32_t reserved1;       /* 8: the host's */
  uint32_t flags;           /* 12 */
  uint32_t type_mask;       /* 16: 3 bits per argument; the lowest set: numeric */
};
static_assert(sizeof(function_descriptor) == 20);
static_assert(offsetof(function_descriptor, min_arguments) == 4);
static_assert(offsetof(function_descriptor, max_arguments) == 6);
static_assert(offsetof(function_descriptor, flags) == 12);
static_assert(offsetof(function_descriptor, type_mask) == 16);

/* Descriptor flags. */
enum function_flag : uint32_t {
  function_flag_char_result = 0x2,
  function_flag_even_count = 0x20,
  function_flag_odd_count = 0x40,
  function_flag_nil_as_empty = 0x200,
  function_flag_pass_value = 0x800,
  function_flag_pass_text = 0x1000,
  function_flag_kind_bit4 = 0x8000,
  function_flag_refused = 0x10000,
};

/* Whether argument i (1-based) of a type mask is numeric. */
constexpr bool function_argument_numeric(uint32_t type_mask, int i) {
  return ((type_mask >> (3 * (i - 1))) & 1u) != 0;
}

/* A counted text of a function argument or result. */
struct host_text_descriptor {
  uint16_t capacity;        /* 0 */
  uint16_t length;          /* 2 */
  uint32_t reserved;        /* 4 */
  char *text;               /* 8 */
};
static_assert(sizeof(host_text_descriptor) == 16);
static_assert(offsetof(host_text_descriptor, length) == 2);
static_assert(offsetof(host_text_descriptor, text) == 8);

/* Argument kinds of a function_argument_entry. */
constexpr uint8_t function_kind_numeric = 1;
constexpr uint8_t function_kind_character = 2;
constexpr uint8_t function_kind_bit4 = 4;

struct function_argument_entry {
  uint8_t kind;             /* 0 */
  uint8_t reserved[7];
  void *value;              /* 8: a double, or a host_text_descriptor */
};
static_assert(sizeof(function_argument_entry) == 16);
static_assert(offsetof(function_argument_entry, value) == 8);

/* The head of a function's argument block; count entries follow it. */
struct function_argument_block {
  void *environment;        /* 0 */
  uint8_t one;              /* 8: 1 */
  uint8_t reserved0[15];
  uint8_t zero;             /* 24: 0 */
  uint8_t reserved1[7];
  uint32_t count;           /* 32 */
  uint32_t reserved2;
  function_argument_entry arguments[];  /* 40 */
};
static_assert(sizeof(function_argument_block) == 40);
static_assert(offsetof(function_argument_block, one) == 8);
static_assert(offsetof(function_argument_block, zero) == 24);
static_assert(offsetof(function_argument_block, count) == 32);
static_assert(offsetof(function_argument_block, arguments) == 40);

constexpr size_t function_argument_block_size(size_t count) {
  return sizeof(function_argument_block) + count * sizeof(function_argument_entry);
}

/*
 * A host function's entry: (arguments, result) -> status.  The arguments
 * are the block, or under flag 0x800 the first argument's value pointer,
 * or under 0x1000 its text pointer; the result is a double, or under flag
 * 0x2 a host_text_descriptor whose length the entry sets.
 */
using host_function = int32_t(void *arguments, void *result);

}  // namespace vek

#endif
