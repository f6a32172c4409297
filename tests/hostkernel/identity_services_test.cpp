/*
 * Identifiers: UUIDs in their 36-character form, the user's id as 32
 * hexadecimal digits, and the buffers they need.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>
#include <string>

#include "host/services.h"
#include "tests/support/module_session.h"

namespace {

class IdentityServices : public ::testing::Test {
 protected:
  // googletest builds a new fixture for every test, so each one runs its calls inside a session of
  // its own.
  vektest::module_session ms;
};

std::string uuid_text(const uint8_t *uuid) {
  char text[37];
  // The filler proves that the terminating NUL at index 36 was written by the call and was not
  // there by chance.
  std::memset(text, '#', sizeof text);
  EXPECT_EQ(host_uuid_text(uuid, text, sizeof text), vek::status_ok);
  EXPECT_EQ(text[36], '\0');
  return std::string(text, 36);
}

TEST_F(IdentityServices, UuidsHaveTheRandomUuidFormAndDiffer) {
  // The fixed 4 is the version of a random UUID, and the [89ab] group holds its variant bits.
  // Letters must be lower case.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    uint8_t uuid[16];
    ASSERT_EQ(host_uuid_create(uuid), vek::status_ok);
    std::string text = uuid_text(uuid);
    EXPECT_TRUE(std::regex_match(text, form)) << text;
    seen.insert(text);
  }
  // A set drops duplicates, so 50 entries mean that all the texts differ.
  EXPECT_EQ(seen.size(), 50u);
}

TEST_F(IdentityServices, UuidTextNeedsRoomFor36Characters) {
  uint8_t uuid[16] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0,
                      0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
  char text[36];
  // The limit is exactly 36: with 35 the call fails, with 36 it succeeds and there is no room for
  // a NUL, which is why the string below is built with a length. Bytes are printed in array order,
  // the first 0x12 as "12".
  EXPECT_TRUE(vek::status_failed(host_uuid_text(uuid, text, 35)));
  ASSERT_EQ(host_uuid_text(uuid, text, 36), vek::status_ok);
  EXPECT_EQ(std::string(text, 36), "12345678-9abc-def0-0123-456789abcdef");
}

TEST_F(IdentityServices, UserIdIsStableAnd32HexadecimalDigits) {
  uint8_t a[16], b[16];
  ASSERT_EQ(host_user_id(a), vek::status_ok);
  ASSERT_EQ(host_user_id(b), vek::status_ok);
  EXPECT_EQ(std::memcmp(a, b, 16), 0);

  char text[32];
  ASSERT_EQ(host_id_to_text(a, text, 32), vek::status_ok);
  // User ids use capital letters, unlike the UUID text, and fill the 32 characters without a NUL.
  EXPECT_TRUE(std::regex_match(std::string(text, 32), std::regex("[0-9A-F]{32}")));
  EXPECT_TRUE(vek::status_failed(host_id_to_text(a, text, 31)));

  // Values such as 0x00 and 0x0a need their leading zero, and those from 0x80 up would go wrong if
  // treated as signed: 0x0a must give "0A" and 0xfe "FE".
  const uint8_t known[16] = {0x00, 0x01, 0x7f, 0x80, 0xfe, 0xff, 0x10, 0x0a,
                             0xa0, 0x5a, 0xa5, 0x3c, 0xc3, 0x99, 0x66, 0x42};
  ASSERT_EQ(host_id_to_text(known, text, 32), vek::status_ok);
  EXPECT_EQ(std::string(text, 32), "00017F80FEFF100AA05AA53CC3996642");
}

}  // namespace
