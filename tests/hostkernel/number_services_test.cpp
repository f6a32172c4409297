/*
 * A number's IEEE form: the double's bytes, most significant first, and
 * back again; anything but 8 bytes reads as the missing value.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "host/services.h"
#include "tests/support/module_session.h"

namespace {

// Converts doubles to their 8-byte big-endian form and back inside a module session, then tries
// wrong lengths and a null buffer. Results are compared as bytes or bit patterns, never as plain
// numbers.
class NumberServices : public ::testing::Test {
 protected:
  vektest::module_session ms;
};

std::string ieee(double v) {
  std::string bytes(8, '\0');
  EXPECT_EQ(host_ieee_convert(v, reinterpret_cast<uint8_t *>(bytes.data()), 8, 0), vek::status_ok);
  return bytes;
}

TEST_F(NumberServices, IeeeFormIsBigEndianAndReadsBack) {
  struct known {
    double value;
    std::string bytes;
  };
  using namespace std::string_literals;
  // The s suffix keeps the embedded zero bytes; a plain literal would end at the first one.
  const known cases[] = {
      {1.0, "\x3f\xf0\x00\x00\x00\x00\x00\x00"s},
      {-2.5, "\xc0\x04\x00\x00\x00\x00\x00\x00"s},
      {0.1, "\x3f\xb9\x99\x99\x99\x99\x99\x9a"s},
      {-0.0, "\x80\x00\x00\x00\x00\x00\x00\x00"s},
      {std::numeric_limits<double>::infinity(), "\x7f\xf0\x00\x00\x00\x00\x00\x00"s},
      {std::numeric_limits<double>::denorm_min(), "\x00\x00\x00\x00\x00\x00\x00\x01"s},
  };
  for (const known &k : cases) {
    EXPECT_EQ(ieee(k.value), k.bytes) << k.value;
    double back = host_local_convert(k.bytes.data(), 8, 0);
    // As numbers, -0.0 and 0.0 are equal; the bit patterns differ in the sign, so a lost sign
    // would show here.
    EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(k.value)) << k.value;
  }
}

TEST_F(NumberServices, OtherLengthsAreRefused) {
  uint8_t bytes[8];
  EXPECT_TRUE(vek::status_failed(host_ieee_convert(1.0, bytes, 4, 0)));
  EXPECT_TRUE(vek::status_failed(host_ieee_convert(1.0, nullptr, 8, 0)));
  // These are the first four bytes of 1.0; a shortened form is not padded out but gives the
  // missing value.
  double missing = host_local_convert("\x3f\xf0\x00\x00", 4, 0);
  EXPECT_TRUE(std::isnan(missing));
  EXPECT_EQ(std::bit_cast<uint64_t>(missing), 0xFFFFD10000000000u);
}

}  // namespace
