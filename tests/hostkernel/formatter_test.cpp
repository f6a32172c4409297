/*
 * The host formatter through host_format_text: the printf conversions, the
 * host's counted text (%*s) and level mark (%Nz), and the buffer rules.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "host/services.h"
#include "tests/support/module_session.h"

namespace {

template <typename... A>
std::string fmt(const char *format, A... args) {
  char buffer[8192];
  int32_t n = host_format_text(buffer, sizeof buffer, format, args...);
  return std::string(buffer, static_cast<size_t>(n));
}

struct format_case {
  std::string got, want;
};

TEST(HostFormatter, Conversions) {
  vektest::module_session ms;
  const char unterminated[3] = {'x', 'y', 'z'};
  const std::vector<format_case> cases = {
      {fmt("%d|%5d|%-5d|%05d", 42, 42, 42, 42), "42|   42|42   |00042"},
      {fmt("%+d|% d|%i", 7, 7, -3), "+7| 7|-3"},
      {fmt("%u", 3000000000u), "3000000000"},
      {fmt("%x %X %#x %o", 255, 255, 255, 255), "ff FF 0xff 377"},
      {fmt("%ld|%lld", 1L << 40, LLONG_MIN), "1099511627776|-9223372036854775808"},
      {fmt("%lx", 0xFFFFFFFFFFL), "ffffffffff"},
      {fmt("%hd|%hhu", 70000, 300), "4464|44"},
      {fmt("%c|%3c|%-3c|", 'A', 'B', 'C'), "A|  B|C  |"},
      {fmt("%s|%5s|%-5s|", "abc", "ab", "ab"), "abc|   ab|ab   |"},
      {fmt("%.2s|%.*s", "abcdef", 3, "abcdef"), "ab|abc"},
      {fmt("%s", static_cast<const char *>(nullptr)), "(null)"},
      /* the counted text: length first, then the bytes, no NUL needed */
      {fmt("[%*s]", 3, unterminated), "[xyz]"},
      {fmt("[%*s]", 2, "abcdef"), "[ab]"},
      {fmt("[%*s][%*s]", 0, "x", -1, "x"), "[][]"},
      {fmt("[%*s]", 4, static_cast<const char *>(nullptr)), "[]"},
      /* a '*' width of a number is a width */
      {fmt("%*d|%-*d|%*d", 5, 42, 5, 42, -5, 42), "   42|42   |42   "},
      {fmt("%.*f|%.*f", 2, 3.14159, -1, 1.5), "3.14|1.500000"},
      {fmt("%f|%.0f|%12.0f", 1.5, 2.5, 2500.0), "1.500000|2|        2500"},
      {fmt("%e|%E", 12345.678, 12345.678), "1.234568e+04|1.234568E+04"},
      {fmt("%g|%G", 0.0001, 1e-10), "0.0001|1E-10"},
      {fmt("%.14g", 1.0 / 3.0), "0.33333333333333"},
      {fmt("%.14g|%.14g|%.14g|%.14g", 0.1, 100.0, 1e15, -0.5), "0.1|100|1e+15|-0.5"},
      {fmt("%Lf", 2.25L), "2.250000"},
      {fmt("%p", reinterpret_cast<void *>(0x1234)), "0x1234"},
      {fmt("100%% done"), "100% done"},
      /* the level mark writes nothing and takes no argument */
      {fmt("%2z%*s", 5, "hello"), "hello"},
      {fmt("a%zb%9zc"), "abc"},
      /* what is no conversion stands as written */
      {fmt("%y|%n|%5"), "%y|%n|%5"},
      {fmt("abc%"), "abc%"},
      /* the profile report's record fields: 32 bytes exactly */
      {fmt("%10d%10d%12.0f", 12, 3, 2500.0), "        12         3        2500"},
  };
  for (const format_case &c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(HostFormatter, WidthsAndPrecisionsAreBounded) {
  vektest::module_session ms;
  EXPECT_EQ(fmt("%5000d", 1).size(), 4096u);
  EXPECT_EQ(fmt("%*d", 1 << 30, 1).size(), 4096u);
  EXPECT_EQ(fmt("%*d", INT_MIN, 1).size(), 4096u);
  std::string many = fmt("%.9999f", 1.0);
  EXPECT_EQ(many.size(), 2u + 4096u);
}

TEST(HostFormatter, BufferTakesAtMostItsCapacity) {
  vektest::module_session ms;
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(host_format_text(buffer, 5, "%s", "abcdefgh"), 5);
  EXPECT_EQ(std::string(buffer, 6), "abcde#");   /* full: no NUL after it */

  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(host_format_text(buffer, 4, "%s", "abc"), 3);
  EXPECT_EQ(std::string(buffer, 4), std::string("abc\0", 4));

  EXPECT_EQ(host_format_text(buffer, 0, "%s", "abc"), 0);
  EXPECT_EQ(host_format_text(nullptr, 10, "%s", "abc"), 0);

  /* 32 bytes in a 32-byte buffer fill it exactly */
  char record[33];
  record[32] = '!';
  EXPECT_EQ(host_format_to_buffer(nullptr, record, 32, "%10d%10d%12.0f", 1, 2, 3e6), 32);
  EXPECT_EQ(record[32], '!');
}

}  // namespace

TEST(HostFormatter, ARepeatedFloatingFormatIsReadAgainWhenItChanges) {
  /* One floating item alone is kept parsed; any other format replaces it. */
  vektest::module_session ms;
  struct Case {
    const char *format;
    double value;
    std::string expected;
  };
  const Case cases[] = {
      {"%.14g", 1.0 / 3, "0.33333333333333"},
      {"%.14g", 0.1, "0.1"},
      {"%.3f", 2.5, "2.500"},
      {"%.14g", 1e21, "1e+21"},
      {"%.14g%%", 50, "50%"},
      {"%8.2e", 12345.678, "1.23e+04"},
      {"%.14g", 7, "7"},
  };
  for (const Case &c : cases) EXPECT_EQ(fmt(c.format, c.value), c.expected) << c.format;
  EXPECT_EQ(fmt("%d|%.14g", 4, 0.5), "4|0.5");
  EXPECT_EQ(fmt("%.14g", 0.25), "0.25");
}

TEST(HostFormatter, ARepeatedFloatingItemKeepsTheBufferRule) {
  /* The text fills the buffer exactly: no NUL, the length written. */
  vektest::module_session ms;
  char buffer[8];
  for (int round = 0; round < 2; ++round) {
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(host_format_text(buffer, 4, "%.14g", 0.5), 3);
    EXPECT_EQ(std::string(buffer, 4), std::string("0.5\0", 4));
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(host_format_text(buffer, 3, "%.14g", 0.5), 3);
    EXPECT_EQ(std::string(buffer, 4), "0.5#");
    EXPECT_EQ(host_format_text(buffer, 2, "%.14g", 0.25), 2);
    EXPECT_EQ(std::string(buffer, 2), "0.");
  }
}

TEST(HostFormatter, LoneItemsGiveTheSameTextEveryTimeTheyRepeat) {
  /* A format that is one item alone is kept read; more of them than are
   * kept, of every kind, each format read again or found. */
  vektest::module_session ms;
  struct Case {
    std::string (*format)();
    std::string expected;
  };
  const Case cases[] = {
      {[] { return fmt("%5ld", 42L); }, "   42"},
      {[] { return fmt("%lx", 255L); }, "ff"},
      {[] { return fmt("%-8s", "v"); }, "v       "},
      {[] { return fmt("%.3f", 1.0 / 7); }, "0.143"},
      {[] { return fmt("%.14g", 1.0 / 3); }, "0.33333333333333"},
      {[] { return fmt("%3c", 'B'); }, "  B"},
      {[] { return fmt("%p", reinterpret_cast<void *>(0x1234)); }, "0x1234"},
      {[] { return fmt("%hd", 70000); }, "4464"},
      {[] { return fmt("%hhu", 300); }, "44"},
      {[] { return fmt("%Lf", 2.25L); }, "2.250000"},
      {[] { return fmt("%.2s", "abcdef"); }, "ab"},
      {[] { return fmt("%*d", 4, 7); }, "   7"},
      {[] { return fmt("%lld", LLONG_MIN); }, "-9223372036854775808"},
  };
  for (int round = 0; round < 3; ++round) {
    for (const Case &c : cases) EXPECT_EQ(c.format(), c.expected) << "round " << round;
    /* the first few again, found where they were kept */
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cases[i].format(), cases[i].expected);
  }
}
