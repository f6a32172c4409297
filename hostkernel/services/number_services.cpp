/*
 * A number's IEEE form and back: the 8 bytes of the double, most
 * significant first, whatever the machine's own byte order.
 */
#include <bit>

#include "hostkernel/macros.h"
#include "hostkernel/service.h"

namespace hk {

namespace {

constexpr int32_t ieee_length = 8;

}  // namespace

vek::status_t host_ieee_convert(double value, uint8_t *bytes, int32_t length, int32_t mode) {
  if (bytes == nullptr || length != ieee_length || mode != 0) return vek::status_bad_request;
  auto bits = std::bit_cast<uint64_t>(value);
  for (int i = ieee_length - 1; i >= 0; --i, bits >>= 8) bytes[i] = static_cast<uint8_t>(bits);
  return vek::status_ok;
}
HK_SERVICE(host_ieee_convert);

double host_local_convert(const char *bytes, int32_t length, int32_t mode) {
  if (bytes == nullptr || length != ieee_length || mode != 0) return macro_missing_value();
  uint64_t bits = 0;
  for (int i = 0; i < ieee_length; ++i) bits = (bits << 8) | static_cast<uint8_t>(bytes[i]);
  return std::bit_cast<double>(bits);
}
HK_SERVICE(host_local_convert);

}  // namespace hk
