/*
 * Writing to a target's log: whole lines through the host formatter, the
 * level of %Nz kept with the line, and markers ending the open line.
 */
#include <gtest/gtest.h>

#include "host/services.h"
#include "tests/support/module_session.h"

namespace {

// Writes through the target printing services and looks at the records that the session's log has
// kept. Each call ends its own line, so a test can count records and check that no line is left
// open. Calls pass either null or the session's host vector as the target.
class TargetServices : public ::testing::Test {
 protected:
  const hk::log &log() { return ms.session().log(); }
  vektest::module_session ms;
};

TEST_F(TargetServices, EachCallWritesWholeLines) {
  ASSERT_EQ(host_target_printf(nullptr, "%s", "first piece"), vek::status_ok);
  // The text is an argument and not a format, so its %d stays as it is.
  ASSERT_EQ(host_target_printf_alt(nullptr, "%s", "100%d literal\n"), vek::status_ok);
  ASSERT_EQ(host_target_printf(ms.session().host_vector(), "%s and %d\nnext", "two", 2),
            vek::status_ok);
  // Three calls give four records: a newline inside the text splits it, while one at its end adds
  // no empty line.
  ASSERT_EQ(log().records().size(), 4u);
  EXPECT_EQ(log().records()[0].text, "first piece");
  EXPECT_EQ(log().records()[1].text, "100%d literal");
  EXPECT_EQ(log().records()[2].text, "two and 2");
  EXPECT_EQ(log().records()[3].text, "next");
  EXPECT_FALSE(log().line_open());
}

TEST_F(TargetServices, LevelPrefixesMarkTheLine) {
  ASSERT_EQ(host_target_printf(nullptr, "%3z%s", "a note"), vek::status_ok);
  ASSERT_EQ(host_target_printf(nullptr, "%1z%s", "an error"), vek::status_ok);
  ASSERT_EQ(log().records().size(), 2u);
  // The number before z becomes the record's level and does not appear as text.
  EXPECT_EQ(log().records()[0].level, 3);
  EXPECT_EQ(log().records()[1].level, 1);
}

TEST_F(TargetServices, AMarkerEndsTheOpenLine) {
  // Text put directly into the log leaves its line open, which gives the marker something to end.
  ms.session().log().put("open");
  ASSERT_EQ(host_target_marker(nullptr), vek::status_ok);
  EXPECT_FALSE(log().line_open());
  ASSERT_EQ(log().records().size(), 1u);
  EXPECT_EQ(log().records()[0].text, "open");
}

}  // namespace
