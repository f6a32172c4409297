/*
 * The typed-argument call: a record that names a function, the kind of its
 * result and its arguments, each by a type code and a pointer to its value,
 * for calls whose argument list is only known at run time (a printf-like
 * host service and the values a script hands it).
 *
 * The record is a header followed directly by argument_count descriptors;
 * typed_call_size gives the bytes of a record with n arguments.
 */
#ifndef VEK_HOST_TYPED_CALL_H
#define VEK_HOST_TYPED_CALL_H

#include <cstddef>
#include <cstdint>

#include "host/status.h"

namespace vek {

/* Type codes of arguments and results. */
enum typed_call_type : uint32_t {
  typed_text = 2,        /* the value is a text pointer (8 bytes) */
  typed_int32 = 3,       /* a 32-bit integer, zero-extended to 64 bits */
  typed_pointer = 5,     /* the value is a pointer (8 bytes) */
  typed_double = 6,      /* a double; as a result type: the function returns a double */
  typed_int32_alt = 7,   /* a 32-bit integer, as code 3 */
  typed_block = 9,       /* a typed_block_value passed by value */
  typed_float = 10,      /* a float */
  /* any other code: an 8-byte value passed as it is */
};

/* The value of a type-9 argument.  A block of up to 8 bytes is passed as one
 * zeroed 8-byte word holding its bytes; a larger one as the address of a
 * copy that lives for the duration of the call. */
struct typed_block_value {
  const void *data;
  uint64_t size;
};
static_assert(sizeof(typed_block_value) == 16);
static_assert(offsetof(typed_block_value, size) == 8);

struct typed_argument {
  uint32_t type;          /* typed_call_type */
  uint32_t reserved;
  const void *value;      /* points to the value (see the type codes) */
};
static_assert(sizeof(typed_argument) == 16);
static_assert(offsetof(typed_argument, value) == 8);

struct typed_call {
  void *function;         /* 0 */
  uint32_t result_type;   /* 8: typed_double for a double result, else an integer */
  uint32_t reserved;
  uint64_t result;        /* 16: the integer result, or the double's bits */
  uint32_t argument_count;/* 24 */
  uint32_t reserved2;
  /* 32: argument_count typed_argument records */
};
static_assert(sizeof(typed_call) == 32);
static_assert(offsetof(typed_call, result_type) == 8);
static_assert(offsetof(typed_call, result) == 16);
static_assert(offsetof(typed_call, argument_count) == 24);

inline typed_argument *typed_call_arguments(typed_call *call) {
  return reinterpret_cast<typed_argument *>(call + 1);
}
inline const typed_argument *typed_call_arguments(const typed_call *call) {
  return reinterpret_cast<const typed_argument *>(call + 1);
}
constexpr size_t typed_call_size(size_t argument_count) {
  return sizeof(typed_call) + argument_count * sizeof(typed_argument);
}

/* The most arguments a typed call places: four register positions and 996
 * stack words. */
constexpr uint32_t typed_call_max_arguments = 1000;
/* By-value blocks above 8 bytes are copied into an area of this size on the
 * caller's stack; beyond it each copy is taken from the heap. */
constexpr size_t typed_call_inline_blocks = 4096;

/* Failures of a typed call (the call is not made). */
constexpr status_t status_typed_call_too_many = status_code(0x80008033u);
constexpr status_t status_typed_call_bad_argument = status_code(0x80008034u);
/* An allocation for a block copy failed: status_out_of_memory. */

}  // namespace vek

#endif
