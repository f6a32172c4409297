#include "frame/kernel_random.h"

namespace vek {

namespace {

constexpr uint32_t random_modulus = 0x7FFFFFFF; /* 2^31 - 1 */
constexpr uint64_t random_multiplier = 397204094;

/* The seed's residue modulo 2^31 - 1, in [0, 2^31 - 2]. */
uint32_t seed_residue(int32_t seed) {
  int64_t r = static_cast<int64_t>(seed) % random_modulus;
  if (r < 0) r += random_modulus;
  return static_cast<uint32_t>(r);
}

}  // namespace

double kernel_random_uniform(int32_t *seed) {
  const uint64_t p = seed_residue(*seed) * random_multiplier;
  /* 2^31 = 1 (mod 2^31 - 1): fold the high part onto the low 31 bits.  The
   * sum stays below 2 * (2^31 - 1), so one subtraction reduces it. */
  uint32_t s = static_cast<uint32_t>(p & random_modulus) + static_cast<uint32_t>(p >> 31);
  if (s >= random_modulus) s -= random_modulus;
  *seed = static_cast<int32_t>(s);
  return s / static_cast<double>(random_modulus);
}

}  // namespace vek
