/*
 * Numbers as the decimals a user reads, rounded half away from zero.
 *
 * A double is taken as its decimal value, not its binary one: 2.675 is
 * 2.675, so two decimals give 2.68.  Where the rounding keeps fewer than 15
 * significant digits the value is first taken to 15 of them, a relative
 * fuzz of about 5e-15 that lets the results of arithmetic (0.285 * 100)
 * round as the numbers they stand for; where more digits are kept, the
 * shortest decimal that reads back as the same double is rounded.
 */
#ifndef VEK_HOSTKERNEL_FORMATS_DECIMAL_TEXT_H
#define VEK_HOSTKERNEL_FORMATS_DECIMAL_TEXT_H

#include <cstdint>

namespace hk::formats {

/*
 * value × 10^shift with decimals digits after the point, "-" before a
 * value that does not round to 0: "-1234.50".  The length written (no
 * NUL), or -1 for a value that is not finite or a text longer than
 * capacity.
 */
int fixed_text(double value, int decimals, char *out, int capacity, int shift = 0);

/*
 * The mantissa of value in scientific form with mantissa_decimals digits
 * after its point (no point for 0 of them), "-" before a negative one:
 * "-1.235".  *exponent receives the power of ten.  The length written, or
 * -1 for a value that is not finite or a text longer than capacity.
 */
int scientific_mantissa(double value, int mantissa_decimals, char *out, int capacity, int *exponent);

/* value rounded to a whole number, half away from zero. */
double round_half_away(double value);

/*
 * value as a whole part (rounded toward minus infinity) and a fraction of
 * decimals digits (0 to 9) that counts up from it: -0.25 is -1 and 75 at
 * two decimals.  The fraction is rounded half away from zero as it is
 * shown, carrying into the whole part; with 0 decimals the whole part is
 * the value cut down, as a clock shows it.  False for a value that is not
 * finite or whose whole part does not fit 18 digits.
 */
bool split_fraction(double value, int decimals, int64_t *whole, int64_t *fraction);

}  // namespace hk::formats

#endif
