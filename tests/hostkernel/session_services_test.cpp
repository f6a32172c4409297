/*
 * Session services: numbers from text, case mapping with the session's
 * tables (UTF-8 and Latin-1 sessions), the timer, the id/name registry and
 * the end of the task.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host/services.h"
#include "hostkernel/session.h"
#include "tests/support/module_session.h"

namespace {

// Checks the host services that a module session provides for text, time, names and the end of a
// task. Most tests open a module_session first and then call the host functions directly, without
// passing the session, so its scope decides which case tables apply. The number tests are tables
// of a text, its value and how many characters were read, with the count taken from the end
// pointer. The last test runs in a child process, because the call it checks does not return.
struct double_case {
  const char *text;
  double value;
  int consumed;   /* characters *end lies after the start */
};

// Leading blanks count as read only when a number follows: "  12.5x" reads 6 characters, but "  "
// reads 0. An exponent without digits is given back, so "1e+" stops after the 1, and "0x10" is a
// decimal 0 followed by an x.
TEST(TextToNumber, DoublesAreDecimalOnly) {
  vektest::module_session s;
  const std::vector<double_case> cases = {
      {"  12.5x", 12.5, 6},  {"0x10", 0, 1},       {"\t-3e2", -300, 5}, {"abc", 0, 0},
      {".5", 0.5, 2},        {"5.", 5, 2},         {"1e", 1, 1},        {"1e+", 1, 1},
      {"+7", 7, 2},          {"inf", 0, 0},        {"nan", 0, 0},       {"", 0, 0},
      {"  ", 0, 0},          {"-.", 0, 0},         {"1.5e-3z", 0.0015, 6},
  };
  for (const double_case &c : cases) {
    char *end = nullptr;
    double v = host_text_to_double(c.text, &end);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(end - c.text, c.consumed) << c.text;
  }
  char *end = nullptr;
  // Overflow gives infinity, not a failure or the largest double.
  EXPECT_TRUE(std::isinf(host_text_to_double("1e400", &end)));
  // The end pointer is optional.
  EXPECT_EQ(host_text_to_double("0.1", nullptr), 0.1);
}

TEST(TextToNumber, IntegersInABase) {
  vektest::module_session s;
  struct int_case {
    const char *text;
    int32_t base;
    uint64_t value;
    int consumed;
  };
  // Base 16 takes the 0x prefix as part of the number, and base 36 reaches z as 35. Base 1 is
  // refused by reading nothing and answering 0.
  const std::vector<int_case> cases = {
      {"0x10", 16, 16, 4}, {"ff", 16, 255, 2}, {"  12z", 10, 12, 4},
      {"z", 36, 35, 1},    {"g", 16, 0, 0},    {"10", 1, 0, 0},
  };
  for (const int_case &c : cases) {
    char *end = nullptr;
    EXPECT_EQ(host_text_to_integer(c.text, &end, c.base), c.value) << c.text;
    EXPECT_EQ(end - c.text, c.consumed) << c.text;
  }
}

TEST(CaseMapping, FollowsTheSessionTables) {
  {
    vektest::module_session utf8;
    std::string t = "AbC\xC9xyz";
    // Length 4 covers "AbC" and the byte C9, so xyz lies outside the call and a lowercase result
    // there would prove nothing.
    host_lowercase_in_place(t.data(), 4);
    EXPECT_EQ(t, "abc\xC9xyz");   /* UTF-8 tables fold ASCII only; the rest is untouched */
    host_uppercase_in_place(t.data(), static_cast<int32_t>(t.size()));
    EXPECT_EQ(t, "ABC\xC9XYZ");
  }
  hk::session_options latin1;
  latin1.charset = hk::session_charset::latin1;
  vektest::module_session s(latin1);
  // In Latin-1, C9 and E9 are one letter in its two cases, so each byte must change by itself.
  std::string t = "\xC9T\xE9";
  host_lowercase_in_place(t.data(), static_cast<int32_t>(t.size()));
  EXPECT_EQ(t, "\xE9t\xE9");
  host_uppercase_in_place(t.data(), static_cast<int32_t>(t.size()));
  EXPECT_EQ(t, "\xC9T\xC9");
  // A null text and a negative length are both ignored.
  host_uppercase_in_place(nullptr, 4);
  host_uppercase_in_place(t.data(), -1);
  EXPECT_EQ(t, "\xC9T\xC9");
}

TEST(Timer, IsMonotonicAndCountsSeconds) {
  vektest::module_session s;
  int64_t a = host_timer_now();
  int64_t b = host_timer_now();
  EXPECT_LE(a, b);
  // Timer values are in nanoseconds: a difference of 1500000000 is 1.5 seconds.
  EXPECT_DOUBLE_EQ(host_timer_elapsed(1000, 1000 + 1500000000), 1.5);
  EXPECT_GE(host_timer_elapsed(a, b), 0.0);
}

TEST(IdNames, MapBothWays) {
  vektest::module_session s;
  const char *name = nullptr;
  EXPECT_EQ(host_object_id_to_name(175, &name), 4);
  // The name is compared by the length returned, so no terminator is assumed.
  EXPECT_EQ(std::string(name, 4), "find");
  EXPECT_EQ(host_object_id_to_name(65000, &name), 0);
  EXPECT_EQ(host_object_name_to_id("FIND", 4), 175);
  EXPECT_EQ(host_object_name_to_id("find_it", 4), 175);   /* a counted name */
  EXPECT_EQ(host_object_name_to_id("nosuch", 6), -1);
  // A length of -1 makes the service measure the terminated text itself.
  EXPECT_EQ(host_object_name_to_id("count", -1), 158);
  EXPECT_EQ(host_object_name_to_id("element_type", 12), 176);
  EXPECT_EQ(host_object_id_to_name(939, &name), 17);
  EXPECT_EQ(std::string(name, 17), "item_block_length");
}

// The log goes to stderr because the death test matches its pattern there. The text is put without
// a newline, so the pattern also proves that the open line is ended before the error line.
TEST(AbortDeathTest, EndsTheTaskAfterSayingSo) {
  EXPECT_EXIT(
      {
        hk::session_options o;
        o.log_sink = stderr;
        vektest::module_session s(o);
        host_log_put_text(nullptr, "unfinished", 10, 10, 1);
        host_abort(4, 1012);
      },
      ::testing::ExitedWithCode(1), "unfinished\nERROR: The task was ended \\(code 4, detail 1012\\)\\.");
}

}  // namespace
