/*
 * Pins kernel_random_uniform to a multiplicative generator: a call replaces the seed with seed *
 * 397204094 modulo 2^31 - 1 and returns the new seed divided by 2^31 - 1. The caller's variable is
 * the state that links one call to the next, so the tests look at what the call stores there.
 * Expected seeds are literals or come from 64-bit arithmetic done in the test.
 */
#include "frame/kernel_random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using vek::kernel_random_uniform;

constexpr int32_t modulus = 2147483647;

TEST(KernelRandomUniform, SequenceFromSeedOne) {
  int32_t seed = 1;
  const double first = kernel_random_uniform(&seed);
  EXPECT_EQ(seed, 397204094);
  EXPECT_DOUBLE_EQ(first, 397204094 / 2147483647.0);
  const std::vector<int32_t> next = {2083249653, 858616159, 557054349, 1979126465};
  for (int32_t expected : next) {
    const double u = kernel_random_uniform(&seed);
    EXPECT_EQ(seed, expected);
    EXPECT_DOUBLE_EQ(u, expected / 2147483647.0);
  }
}

// Zero times the multiplier is zero, so the sequence cannot leave a zero seed.
TEST(KernelRandomUniform, ZeroSeedStaysZero) {
  int32_t seed = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(kernel_random_uniform(&seed), 0.0);
    EXPECT_EQ(seed, 0);
  }
}

TEST(KernelRandomUniform, EveryThirtyTwoBitSeedStaysInRange) {
  struct Case {
    int32_t seed;
    int32_t next; /* the seed taken modulo 2^31 - 1, times 397204094, modulo 2^31 - 1 */
  };
  const std::vector<Case> cases = {
      {INT32_MIN, 1750279553}, /* -2^31 is 2^31 - 2 modulo 2^31 - 1 */
      {-1, 1750279553},
      {2147483646, 1750279553},
      {2147483647, 0},         /* the modulus itself is 0 */
      {INT32_MAX, 0},
      {-2147483647, 0},
      {-2, 1353075459},
  };
  for (const Case &c : cases) {
    int32_t seed = c.seed;
    const double u = kernel_random_uniform(&seed);
    EXPECT_GE(seed, 0) << c.seed;
    EXPECT_LE(seed, modulus - 1) << c.seed;
    EXPECT_EQ(seed, c.next) << c.seed;
    EXPECT_GE(u, 0.0) << c.seed;
    EXPECT_LT(u, 1.0) << c.seed;
    EXPECT_DOUBLE_EQ(u, seed / 2147483647.0) << c.seed;
  }
}

TEST(KernelRandomUniform, LargeFoldedSumsReduceBelowTheModulus) {
  /* Seeds whose folded sum reaches 2^31 or more before the final
   * subtraction, where a signed 32-bit sum would overflow. */
  const std::vector<int32_t> seeds = {100988, 183675, 1422368106, 1162483535, 1254895211};
  for (int32_t start : seeds) {
    int32_t seed = start;
    kernel_random_uniform(&seed);
    // The cast widens before the multiplication, and the remainder is taken last: 1422368106 *
    // 397204094 is about 5.6e17, far beyond 32 bits.
    const int64_t expected = static_cast<int64_t>(start) * 397204094 % modulus;
    EXPECT_EQ(seed, expected) << start;
  }
}

}  // namespace
