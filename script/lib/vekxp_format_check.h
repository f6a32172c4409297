/*
 * Matching a script's format against the arguments that vekxp will pass
 * with it, before the host formatter reads them.
 *
 * The host formatter's items are %[flags][width][.precision][length]conv
 * (widths and precisions as digits or '*', lengths hh h l ll j t L q).
 * What each item reads from the argument list:
 *   d i u o x X c   '*' values (integers), then an integer
 *   s               with a '*' width: a length (integer), a '*' precision
 *                   if any, then a text of at least that length; without:
 *                   a '*' precision if any, then a text
 *   %Nz, %%, and anything that is no conversion: nothing
 * vekxp passes numbers as integers and everything else as texts, so it
 * refuses an item that would read a missing argument or one of the other
 * kind, %p and %n (whose argument a script cannot give), the floating-point
 * conversions (a script's numbers reach the formatter as integers), and a
 * counted text whose length is more than its text holds.
 */
#ifndef VEK_SCRIPT_LIB_VEKXP_FORMAT_CHECK_H
#define VEK_SCRIPT_LIB_VEKXP_FORMAT_CHECK_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace vek {

/* The most arguments a call passes after its format or message number. */
constexpr int vekxp_max_values = 9;

/* One script argument as vekxp passes it. */
struct vekxp_value {
  bool is_integer;
  int32_t integer;
  const char *text;    /* is_integer false: the text (may be null) */
  size_t length;
  bool wide = false;   /* set by the check: read as a 64-bit integer */
};

/* The refusal messages of catalogue 926. */
enum vekxp_refusal : int32_t {
  refusal_missing_argument = 10,    /* the conversion */
  refusal_wrong_kind = 11,          /* conversion, wanted, argument number, given */
  refusal_unsupported = 12,         /* the conversion */
  refusal_length_too_long = 13,     /* length, conversion, text length */
};

struct vekxp_check {
  int32_t message = 0;              /* 0: the format may be used */
  std::string inserts[4];
  int insert_count = 0;
};

/*
 * Checks format (up to its first NUL: the formatter stops there) against
 * count values, the first of which is script argument first_argument.
 * Marks the integers that a 64-bit conversion reads.
 */
vekxp_check check_vekxp_format(const char *format, vekxp_value *values, int count,
                               int first_argument);

}  // namespace vek

#endif
