/*
 * Named colours: names in any case, the hexadecimal forms, the clear
 * colour, and names the host does not know.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/services.h"
#include "hostkernel/messages.h"
#include "tests/support/module_session.h"

namespace {

class ColorServices : public ::testing::Test {
 protected:
  vektest::module_session ms;
};

TEST_F(ColorServices, NamesAndHexadecimalFormsGiveTheirChannels) {
  struct known {
    std::string name;
    int red, green, blue, alpha;
    // The letter tells how the colour was given: n for a name, x for a hexadecimal form, c for the
    // clear colour.
    char kind;
    std::string text;
  };
  // Spaces around a name and its case do not matter. In the short form each digit is doubled, so
  // #0f8 becomes 00, FF, 88.
  const known cases[] = {
      {"red", 255, 0, 0, 255, 'n', "#FF0000"},
      {"  Navy ", 0, 0, 128, 255, 'n', "#000080"},
      {"LightGoldenrodYellow", 250, 250, 210, 255, 'n', "#FAFAD2"},
      {"aliceblue", 240, 248, 255, 255, 'n', "#F0F8FF"},
      {"yellowgreen", 154, 205, 50, 255, 'n', "#9ACD32"},
      {"#1a2B3c", 0x1a, 0x2b, 0x3c, 255, 'x', "#1A2B3C"},
      {"#0f8", 0x00, 0xff, 0x88, 255, 'x', "#00FF88"},
      {"cx102030", 0x10, 0x20, 0x30, 255, 'x', "#102030"},
      {"transparent", 0, 0, 0, 0, 'c', "#000000"},
  };
  for (const known &k : cases) {
    vek::color_record r;
    // Filling the record with 0x55 exposes a field the call leaves unwritten, as no expected
    // channel is 85.
    std::memset(&r, 0x55, sizeof r);
    ASSERT_EQ(host_color_to_rgb(k.name.data(), static_cast<int32_t>(k.name.size()), &r, 0),
              vek::status_ok)
        << k.name;
    EXPECT_EQ(r.red, k.red) << k.name;
    EXPECT_EQ(r.green, k.green) << k.name;
    EXPECT_EQ(r.blue, k.blue) << k.name;
    EXPECT_EQ(r.alpha, k.alpha) << k.name;
    EXPECT_EQ(r.kind, k.kind) << k.name;
    // Seven characters are the # and six digits, compared without relying on a terminating zero.
    EXPECT_EQ(std::string(r.text, 7), k.text) << k.name;
  }
}

TEST_F(ColorServices, UnknownColoursFailWithTheirName) {
  // The cases include a digit that is not hexadecimal, and forms with four or five digits.
  for (const std::string name : {"nocolour", "#12345G", "#1234", "cx12345", "", "red blue"}) {
    vek::color_record r{};
    vek::status_t s = host_color_to_rgb(name.data(), static_cast<int32_t>(name.size()), &r, 0);
    ASSERT_TRUE(vek::status_failed(s)) << name;
    // The name reaches the message through the session's inserts for this status; an empty name
    // leaves two spaces in a row.
    EXPECT_EQ(hk::status_text(s, ms.session().inserts().take_for(s)),
              "ERROR: The colour " + name + " is not known.");
  }
}

}  // namespace
