/*
 * The kernel library's uniform random generator: a multiplicative
 * congruential generator modulo 2^31 - 1 with multiplier 397204094.
 */
#ifndef VEK_FRAME_KERNEL_RANDOM_H
#define VEK_FRAME_KERNEL_RANDOM_H

#include <cstdint>

namespace vek {

/* Advances *seed and returns the new seed / (2^31 - 1), a number in [0, 1).
 * The seed is taken modulo 2^31 - 1, so any 32-bit value (negative ones
 * included) is a valid seed; a seed of 0 stays 0 and yields 0.0. */
double kernel_random_uniform(int32_t *seed);

}  // namespace vek

#endif
