/*
 * The stand-in's formats, informats and functions, through their services:
 * specifications, limits, what each format writes, what each informat
 * reads, and how functions check the blocks they are handed.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/format.h"
#include "host/item.h"
#include "host/services.h"
#include "hostkernel/datetime.h"
#include "hostkernel/formats/format_status.h"
#include "tests/support/module_session.h"

namespace {

// Looks up formats, informats and functions by name, calls them with request blocks as a module
// would, and compares fields, values and statuses. A lookup turns a name and a kind, such as these
// two, into a handle; the fixture's helpers put that handle and a filled request into one service
// call, and most tests walk a table of rows through them. Functions use the same lookup with the
// kind 'U', then exchange the id for an entry that is called directly. Failure messages are
// fetched from a status right after the call that failed.
constexpr char F = 'F', I = 'I';

// Compares the bits, so only this one pattern counts as missing; a NaN with other bits does not.
bool is_missing(double v) { return std::bit_cast<uint64_t>(v) == vek::missing_double_bits; }

// Days counted from 1 January 1960, which is day 0. A double lets the tables multiply by 86400 to
// get datetimes without integer overflow.
double host_date(int y, int m, int d) { return static_cast<double>(hk::host_date_from_civil(y, m, d)); }

// One call and its whole field, padding included. An empty name is the plain w.d format.
struct format_row {
  const char *name;
  int width, decimals;
  double value;
  const char *expected;
};

class Formats : public ::testing::Test {
 protected:
  vektest::module_session ms;

  // Uses EXPECT because gtest's ASSERT macros return from the function and so need a void one.
  // After a failed lookup the test goes on with whatever h holds, null at first.
  void *handle(const char *name, int kind, vek::format_limits *limits = nullptr) {
    void *h = nullptr;
    EXPECT_EQ(host_format_create(nullptr, name, static_cast<int32_t>(std::strlen(name)), kind, limits, &h),
              vek::status_ok)
        << name;
    return h;
  }

  // The status constants do not carry names, yet the messages quote them, so the service has to
  // remember the details of the last failure. Call this before anything else can fail. The text is
  // taken by the returned length, not up to a terminator.
  std::string status_text(vek::status_t s) {
    char buf[200];
    int32_t n = host_rc_message_text(nullptr, s, buf, sizeof buf, 0, 0);
    return std::string(buf, static_cast<size_t>(n));
  }

  /* A number through host_format_num; the result is the whole field. */
  std::string format_number(const char *name, int width, int decimals, double value,
                            vek::status_t *status = nullptr, uint32_t capacity = 256) {
    char out[256];
    vek::format_apply_request r{};
    r.width = static_cast<uint32_t>(width);
    r.decimals = static_cast<uint32_t>(decimals);
    r.value = &value;
    r.value_length = 8;
    r.output = out;
    // Told to the service separately from the real 256 bytes, so a test can claim less room than
    // there is.
    r.capacity = capacity;
    vek::status_t s = host_format_num(&r, handle(name, F));
    // Stored before the early return, so a caller can look at the status of a failed call as well.
    if (status) *status = s;
    if (s < 0) return "<failed>";
    // capacity works both ways: the room goes in, and the length written comes out, the same as
    // output_length.
    EXPECT_EQ(r.capacity, r.output_length);
    return std::string(out, r.capacity);
  }

  /* Each row's number through its format, width and decimals. */
  template <size_t N>
  void expect_formatted(const format_row (&rows)[N]) {
    // Goes on after a mismatch, and the message gives the specification and value, so one run
    // shows all the rows that differ.
    for (const format_row &r : rows)
      EXPECT_EQ(format_number(r.name, r.width, r.decimals, r.value), r.expected)
          << r.name << r.width << "." << r.decimals << " of " << r.value;
  }

  std::string format_text(const char *name, int width, const std::string &text, uint32_t capacity = 256) {
    char out[256];
    vek::format_apply_request r{};
    // decimals stays 0 from the value initialisation. A width of 0 asks for the format's own
    // choice, such as the length of the text for "$".
    r.width = static_cast<uint32_t>(width);
    r.value = text.data();
    r.value_length = static_cast<uint32_t>(text.size());
    r.output = out;
    r.capacity = capacity;
    EXPECT_EQ(host_format_char(&r, handle(name, F)), vek::status_ok);
    return std::string(out, r.capacity);
  }

  double read_number(const char *name, int width, int decimals, const std::string &text,
                     vek::status_t *status = nullptr) {
    // An unlikely start value, so an informat that leaves the output untouched is not mistaken for
    // one that wrote 0 or missing.
    double value = -12345;
    vek::format_apply_request r{};
    r.width = static_cast<uint32_t>(width);
    r.decimals = static_cast<uint32_t>(decimals);
    r.value = text.data();
    // The whole text is offered and width says how much of it to read; with width 0 all of it is
    // read.
    r.value_length = static_cast<uint32_t>(text.size());
    r.output = &value;
    r.capacity = 8;
    vek::status_t s = host_informat_num(&r, handle(name, I));
    if (status) *status = s;
    return value;
  }

  std::string read_text(const char *name, int width, const std::string &text) {
    char out[200];
    vek::format_apply_request r{};
    r.width = static_cast<uint32_t>(width);
    r.value = text.data();
    r.value_length = static_cast<uint32_t>(text.size());
    r.output = out;
    r.capacity = sizeof out;
    EXPECT_EQ(host_informat_char(&r, handle(name, I)), vek::status_ok);
    // Takes the length from output_length, since the room offered is far larger than the texts
    // read here.
    return std::string(out, r.output_length);
  }
};

TEST_F(Formats, SpecificationsGiveNameWidthAndDecimals) {
  struct row {
    const char *text;
    bool valid;
    const char *name;
    int width, decimals;
  };
  // Widths and decimals that are not written come back as -1. The period is required, the case of
  // the name is kept and a leading $ belongs to it. Only the digits just before the period are the
  // width: "B8601DA10." gives the name B8601DA and 10, with the inner digits left in the name.
  const row rows[] = {
      {"COMMA10.2", true, "COMMA", 10, 2}, {"$upcase8.", true, "$upcase", 8, -1},
      {"DATE9.", true, "DATE", 9, -1},     {"8.2", true, "", 8, 2},
      {"BEST.", true, "BEST", -1, -1},     {"", true, "", -1, -1},
      {"$.", true, "$", -1, -1},           {" e10. ", true, "e", 10, -1},
      {"B8601DA10.", true, "B8601DA", 10, -1},
      {"COMMA10", false, "", 0, 0}, {"10ABC.", false, "", 0, 0}, {"COMMA.x", false, "", 0, 0},
      {".2.", false, "", 0, 0},    {"A-B.", false, "", 0, 0},
  };
  for (const row &r : rows) {
    char name[32];
    std::memset(name, ' ', sizeof name);
    // 99 is none of the expected results, so a width or decimals that the parse does not write is
    // noticed.
    int16_t width = 99, decimals = 99;
    vek::format_parse_request request{};
    request.text = r.text;
    request.text_length = static_cast<uint16_t>(std::strlen(r.text));
    vek::status_t s = host_format_parse(&request, name, &width, &decimals);
    if (!r.valid) {
      EXPECT_EQ(s, hk::formats::status_bad_spec) << r.text;
      EXPECT_EQ(status_text(s), "ERROR: The format specification " + std::string(r.text) + " is not valid.");
      // For a refused specification only the status and its message are checked, not the outputs.
      continue;
    }
    ASSERT_EQ(s, vek::status_ok) << r.text;
    // The name fills a field of 32 with blanks and has no terminator, so the expected text is
    // padded to match.
    std::string padded = std::string(r.name) + std::string(32 - std::strlen(r.name), ' ');
    EXPECT_EQ(std::string(name, 32), padded) << r.text;
    EXPECT_EQ(width, r.width) << r.text;
    EXPECT_EQ(decimals, r.decimals) << r.text;
  }
}

/* Widths and decimals of any length are held at the largest the parse's 16
 * bits carry, never wrapped; the lookup then lowers them to a format's. */
TEST_F(Formats, SpecificationWidthsAndDecimalsAreNeverWrapped) {
  // Cut to 16 bits, 65537 would become 1, 32768 would become -32768 and 65536 would become 0. The
  // 21 digit width does not fit in 64 bits either, so the limit must act while digits are being
  // gathered. Leading zeros do not count towards it: the last row has 21 digits of decimals and
  // still gives 2.
  const struct {
    const char *text;
    int width, decimals;
  } rows[] = {
      {"COMMA32767.", 32767, -1},     {"COMMA32768.", 32767, -1},  {"COMMA65537.", 32767, -1},
      {"COMMA99999.2", 32767, 2},     {"8.40000", 8, 32767},       {"8.65536", 8, 32767},
      {"$123456789012345678901.", 32767, -1}, {"1.000000000000000000002", 1, 2},
  };
  for (const auto &r : rows) {
    char name[32];
    int16_t width = 0, decimals = 0;
    vek::format_parse_request request{};
    request.text = r.text;
    request.text_length = static_cast<uint16_t>(std::strlen(r.text));
    ASSERT_EQ(host_format_parse(&request, name, &width, &decimals), vek::status_ok) << r.text;
    EXPECT_EQ(width, r.width) << r.text;
    EXPECT_EQ(decimals, r.decimals) << r.text;
  }
}

TEST_F(Formats, LookupGivesLimitsAndNamesAndRefusesUnknownNames) {
  vek::format_limits l{};
  // Found from lower case, while the name read back below is upper case.
  void *comma = handle("comma", F, &l);
  EXPECT_EQ(l.min_width, 1);
  EXPECT_EQ(l.max_width, 32);
  EXPECT_EQ(l.default_width, 6);
  EXPECT_EQ(l.max_decimals, 31);
  EXPECT_EQ(std::string(host_format_name(nullptr, comma), 32), "COMMA" + std::string(27, ' '));
  /* The plain w.d is the blank name, also at length 0. */
  void *plain_blank = handle(" ", F);
  void *plain_empty = nullptr;
  EXPECT_EQ(host_format_create(nullptr, "", 0, F, nullptr, &plain_empty), vek::status_ok);
  // Both spellings must give the same handle, not just formats that behave alike.
  EXPECT_EQ(plain_blank, plain_empty);
  EXPECT_EQ(std::string(host_format_name(nullptr, plain_blank), 32), std::string(32, ' '));
  /* Formats and informats are looked up apart. */
  EXPECT_NE(handle("DATE", F), handle("DATE", I));

  void *h = nullptr;
  vek::status_t s = host_format_create(nullptr, "NOSUCH", 6, F, nullptr, &h);
  EXPECT_EQ(s, hk::formats::status_format_not_found);
  EXPECT_EQ(status_text(s), "ERROR: The format NOSUCH was not found.");
  // ANYDTDTM exists as an informat only, so asking for it as a format must fail rather than fall
  // back to the other kind.
  s = host_format_create(nullptr, "ANYDTDTM", 8, F, nullptr, &h);
  EXPECT_EQ(s, hk::formats::status_format_not_found);
  s = host_format_create(nullptr, "NOSUCH", 6, I, nullptr, &h);
  EXPECT_EQ(status_text(s), "ERROR: The informat NOSUCH was not found.");
  EXPECT_EQ(host_format_free(nullptr, comma), vek::status_ok);
  // Address 1 was never handed out. The service must recognise its handles by comparing them,
  // because reading through this one would crash.
  EXPECT_EQ(host_format_free(nullptr, reinterpret_cast<void *>(1)), hk::formats::status_bad_handle);
  EXPECT_EQ(host_format_name(nullptr, reinterpret_cast<void *>(1)), nullptr);
}

// The expected fields show the fallbacks when a value is too wide: punctuation or decimals go
// first, and asterisks come last.
TEST_F(Formats, NumericFormatsFillTheirWidth) {
  const double missing = std::bit_cast<double>(vek::missing_double_bits);
  // 1234.567 as 5.2 would need 7 characters, so BEST gives 1235. "$1,234,567.89" needs 13 of 12
  // characters and loses its commas. 1960 has 366 days, so 86400 * 366 + 3723.5 is 1 January 1961
  // at 1:02:03.5, and the half second is cut when no decimals are asked for. With two decimals
  // 59.999 seconds become 60.00 and carry into the minute.
  const format_row rows[] = {
      {"", 8, 2, 3.14159, "    3.14"},
      {"", 5, 2, 1234.567, " 1235"},          /* too wide for 2 decimals: BEST */
      {"", 4, 1, -0.01, " 0.0"},              /* no negative zero */
      {"BEST", 12, 0, 1.0 / 3, "0.3333333333"},
      {"BEST", 12, 0, 1e20, "        1E20"},
      {"BEST", 5, 0, 123456, "1.2E5"},
      {"BEST", 12, 0, -0.000012345, "-0.000012345"},
      {"BEST", 6, 0, 42, "    42"},
      {"BEST", 3, 0, 0, "  0"},
      {"COMMA", 12, 2, 1234567.891, "1,234,567.89"},
      {"COMMA", 10, 2, 1234567.891, "1234567.89"}, /* no room for commas */
      {"COMMA", 6, 0, -1234, "-1,234"},
      {"DOLLAR", 10, 2, 1234.5, " $1,234.50"},
      {"DOLLAR", 10, 2, -1234.5, "-$1,234.50"},
      {"DOLLAR", 12, 2, 1234567.891, " $1234567.89"},  /* no room for commas */
      {"E", 10, 0, 1234.56, " 1.235E+03"},
      {"E", 10, 0, -1234.56, "-1.235E+03"},
      {"PERCENT", 8, 1, 0.256, "   25.6%"},
      {"Z", 6, 2, 3.14159, "003.14"},
      {"Z", 5, 0, -12, "-0012"},
      {"HEX", 4, 0, 255, "00FF"},
      {"COMMA", 6, 2, missing, "     ."},
      {"DATE", 9, 0, 0, "01JAN1960"},
      {"DATE", 7, 0, -1, "31DEC59"},
      {"DATE", 11, 0, host_date(2024, 2, 29), "29-FEB-2024"},
      {"DATE", 5, 0, 0.75, "01JAN"},
      {"DATE", 9, 0, 1e7, "*********"},
      {"DATETIME", 21, 2, 0, "01JAN1960:00:00:00.00"},
      {"DATETIME", 18, 0, 86400.0 * 366 + 3723.5, "01JAN1961:01:02:03"},
      {"DATETIME", 16, 0, 86400.0 * 366 + 3723.5, "01JAN61:01:02:03"},
      {"DATETIME", 21, 2, 59.999, "01JAN1960:00:01:00.00"},
      {"DATETIME", 20, 0, -1, "  31DEC1959:23:59:59"},
      {"TIME", 8, 0, 3723, " 1:02:03"},
      {"TIME", 5, 0, 3723, " 1:02"},
      {"TIME", 11, 2, 3723.456, " 1:02:03.46"},
      {"TIME", 9, 0, 100 * 3600.0, "100:00:00"},
      {"YYMMDD", 10, 0, 0, "1960-01-01"},
      {"YYMMDD", 8, 0, 0, "60-01-01"},
      {"YYMMDD", 6, 0, 0, "600101"},
      {"MMDDYY", 10, 0, host_date(2024, 12, 25), "12/25/2024"},
      {"DDMMYY", 8, 0, host_date(2024, 12, 25), "25/12/24"},
  };
  expect_formatted(rows);
}

/* Each numeric format rounds half away from zero on the decimal value a
 * user reads (2.675 is 2.675, not the double just below it), with a fuzz
 * of the 15th significant digit for results of arithmetic; at width 1 and
 * at the maximum; and shows asterisks where no form fits. */
TEST_F(Formats, NumericFormatsRoundTheDecimalShownAndFillEdgeWidths) {
  // 1.0049999 has only eight significant digits, so the fuzz does not lift it to 1.01. BEST has
  // five characters for 125000, which leaves one decimal in the mantissa: 1.25 becomes 1.3E5.
  // DOLLAR at width 2 shows 5 as $5, drops the sign for 10, and has no form left for 100. PERCENT
  // at width 4 cannot hold 1000%, so it writes 1E3%; the minus of -1E3% is one character too many.
  const format_row rows[] = {
      /* w.d: halves away from zero, on the decimal value */
      {"", 8, 0, 2.5, "       3"},
      {"", 8, 0, -2.5, "      -3"},
      {"", 8, 0, 0.5, "       1"},
      {"", 8, 0, 1.5, "       2"},
      {"", 8, 2, 2.675, "    2.68"},
      {"", 8, 2, 1.005, "    1.01"},
      {"", 8, 2, -1.005, "   -1.01"},
      {"", 8, 2, 1.1 * 1.1, "    1.21"},
      {"", 8, 2, 0.285 * 100 / 100, "    0.29"},
      {"", 8, 2, 1.0049999, "    1.00"},   /* below the half stays below */
      {"", 6, 3, 0.0005, " 0.001"},
      {"", 6, 3, -0.0004, " 0.000"},        /* no negative zero */
      {"", 32, 30, 0.1, "0.100000000000000000000000000000"},
      {"", 20, 0, 9007199254740993.0, "    9007199254740992"}, /* more than 15 digits: exact */
      {"", 20, 1, 123456789012344.5, "   123456789012344.5"},
      {"", 20, 0, 123456789012344.5, "     123456789012345"},
      /* width 1 and the maximum */
      {"", 1, 0, 5, "5"},
      {"", 1, 0, 0.4, "0"},
      {"", 1, 0, -0.4, "0"},
      {"", 1, 0, 9.5, "*"},
      {"", 1, 0, -1, "*"},
      {"", 32, 2, 1e28, "10000000000000000000000000000.00"},
      {"", 32, 2, 1e29, "                            1E29"},
      {"", 32, 0, -1e300, "                          -1E300"},
      /* BEST */
      {"BEST", 5, 0, 125000, "1.3E5"},
      {"BEST", 4, 0, 0.125, "0.13"},
      {"BEST", 1, 0, 2.5, "3"},
      {"BEST", 12, 0, 0.1 + 0.2, "         0.3"},
      {"BEST", 12, 0, 2.0 / 3, "0.6666666667"},
      {"BEST", 1, 0, -1, "*"},
      {"BEST", 32, 0, 1e-300, "                          1E-300"},
      /* COMMA and DOLLAR */
      {"COMMA", 10, 2, 1234.565, "  1,234.57"},
      {"COMMA", 6, 0, 999.5, " 1,000"},
      {"COMMA", 4, 0, 999.5, "1000"},          /* no room for the comma */
      {"COMMA", 6, 0, -0.4, "     0"},
      {"COMMA", 1, 0, 12, "*"},
      {"COMMA", 32, 2, -1e20, " -100,000,000,000,000,000,000.00"},
      {"DOLLAR", 10, 2, 0.125, "     $0.13"},
      {"DOLLAR", 10, 2, -0.125, "    -$0.13"},
      {"DOLLAR", 10, 2, -0.004, "     $0.00"},
      {"DOLLAR", 10, 2, 2.675, "     $2.68"},
      {"DOLLAR", 2, 0, 5, "$5"},
      {"DOLLAR", 2, 0, 10, "10"},
      {"DOLLAR", 2, 0, 100, "**"},
      /* PERCENT */
      {"PERCENT", 8, 1, 0.0125, "    1.3%"},
      {"PERCENT", 6, 0, 0.285, "   29%"},
      {"PERCENT", 6, 0, -0.005, "   -1%"},
      {"PERCENT", 6, 2, 0.0001, " 0.01%"},
      {"PERCENT", 4, 0, 1, "100%"},
      {"PERCENT", 4, 0, 10, "1E3%"},
      {"PERCENT", 4, 0, -10, "****"},
      /* Z */
      {"Z", 6, 2, 2.675, "002.68"},
      {"Z", 4, 0, -2.5, "-003"},
      {"Z", 4, 0, -0.4, "0000"},
      {"Z", 1, 0, 9.5, "*"},
      /* E */
      {"E", 10, 0, 1234.5, " 1.235E+03"},
      {"E", 10, 0, 9.9995, " 1.000E+01"},
      {"E", 10, 0, 0, " 0.000E+00"},
      {"E", 7, 0, 0.5, "  5E-01"},
      {"E", 7, 0, -0.5, " -5E-01"},
      {"E", 12, 0, 1e-300, " 1.0000E-300"},
      {"E", 32, 0, -1.0 / 3, "-3.3333333333333330000000000E-01"},  /* no binary noise */
      /* HEX: two's complement in its digits, asterisks when they do not hold it */
      {"HEX", 2, 0, 255, "FF"},
      {"HEX", 2, 0, 256, "**"},
      {"HEX", 4, 0, -1, "FFFF"},
      {"HEX", 2, 0, -128, "80"},
      {"HEX", 2, 0, -129, "**"},
      {"HEX", 1, 0, 15.9, "F"},
      {"HEX", 1, 0, 16, "*"},
      {"HEX", 8, 0, 1e10, "********"},
      {"HEX", 16, 0, -1, "FFFFFFFFFFFFFFFF"},
      {"HEX", 16, 0, 18446744073709549568.0, "FFFFFFFFFFFFF800"},
      {"HEX", 16, 0, 18446744073709551616.0, "****************"},
      {"HEX", 16, 0, -9223372036854775808.0, "8000000000000000"},
      {"HEX", 8, 0, INFINITY, "********"},
  };
  // The HEX rows mark both ends of the range: two digits hold -128 to 255, so -129 and 256 are
  // refused. With 16 digits the largest double below 2 to the power 64 still fits; it is 2048
  // below, hence the final 800, and the power itself does not fit.
  expect_formatted(rows);
}

/* Every numeric format at every width it takes, into an output exactly that
 * wide: the whole field is written, nothing past it, and a NUL nowhere. */
TEST_F(Formats, EveryNumericFormatWritesExactlyItsWidth) {
  const char *names[] = {"",     "BEST", "COMMA",  "DOLLAR", "E",      "PERCENT", "Z",     "HEX",
                         "DATE", "DATETIME", "TIME", "YYMMDD", "MMDDYY", "DDMMYY"};
  const double missing = std::bit_cast<double>(vek::missing_double_bits);
  // Includes negative zero, the smallest positive double, infinities and values on or past the
  // ends of the dates. 4e6 * 86400 lies beyond the year 9999 as a datetime, and 86399.999 can
  // round up to a full day.
  const double values[] = {0,     -0.0,   0.5,     -2.5,   2.675,     1234567.891, -1234567.891, 1e15,
                           -1e15, 1e300,  -1e-300, 5e-324, 4e6 * 86400, -3.6e15,   INFINITY,   -INFINITY,
                           missing, NAN, 86399.999, host_date(9999, 12, 31), host_date(1582, 1, 1) - 1};
  for (const char *name : names) {
    // The loop takes its bounds from the lookup, so a change to a format's limits changes the
    // widths tested with it.
    vek::format_limits l{};
    void *h = handle(name, F, &l);
    for (int width = l.min_width; width <= l.max_width; ++width)
      for (int decimals : {0, 1, static_cast<int>(l.max_decimals)})
        for (double value : values) {
          // Eight bytes more than the width, all '#', a character that these formats do not write.
          // A '#' left inside the field is a position not written, and one changed after the field
          // is a write too far.
          std::string out(static_cast<size_t>(width) + 8, '#');
          vek::format_apply_request r{};
          r.width = static_cast<uint32_t>(width);
          r.decimals = static_cast<uint32_t>(decimals);
          r.value = &value;
          r.value_length = 8;
          r.output = out.data();
          r.capacity = static_cast<uint32_t>(width);
          // Even NaN and infinity must give status ok, because a value that cannot be shown is
          // filled in, not refused. ASSERT stops here, since the field would mean nothing after a
          // failure.
          ASSERT_EQ(host_format_num(&r, h), vek::status_ok) << name << width;
          ASSERT_EQ(r.output_length, static_cast<uint32_t>(width));
          const std::string field = out.substr(0, static_cast<size_t>(width));
          EXPECT_EQ(out.substr(static_cast<size_t>(width)), std::string(8, '#'))
              << name << width << "." << decimals << " of " << value;
          EXPECT_EQ(field.find('\0'), std::string::npos) << name << width << "." << decimals << " of " << value;
          EXPECT_EQ(field.find('#'), std::string::npos) << name << width << "." << decimals << " of " << value;
        }
  }
}

/* Date and time formats at the first and last days they show, at their
 * smallest and largest widths, and with seconds rounded as shown. */
TEST_F(Formats, DateFormatsAtTheEndsOfTheirRange) {
  // The first and last days that the formats show; the rows step just outside them by a day or a
  // fraction.
  const double first = host_date(1582, 1, 1), last = host_date(9999, 12, 31);
  // A fraction of a day does not move the date, so last + 0.99 still shows. 86399.96 seconds with
  // one decimal round to 86400.0, the next day, which is past the end; with no decimals seconds
  // are cut, so 86399.9 stays at 23:59:59. Decimals that do not fit are dropped altogether: TIME
  // 20.19 would need 7 + 1 + 19 = 27 characters and shows none, while 20.9 needs 17 and shows all
  // nine.
  const format_row rows[] = {
      {"DATE", 9, 0, first, "01JAN1582"},
      {"DATE", 9, 0, first - 1, "*********"},
      {"DATE", 9, 0, last, "31DEC9999"},
      {"DATE", 9, 0, last + 0.99, "31DEC9999"},
      {"DATE", 9, 0, last + 1, "*********"},
      {"DATE", 5, 0, last, "31DEC"},
      {"DATE", 11, 0, first, "01-JAN-1582"},
      {"YYMMDD", 10, 0, last, "9999-12-31"},
      {"YYMMDD", 2, 0, first, "82"},
      {"MMDDYY", 10, 0, first, "01/01/1582"},
      {"DDMMYY", 10, 0, last + 1, "**********"},
      {"DATETIME", 18, 0, last * 86400 + 86399.9, "31DEC9999:23:59:59"},
      {"DATETIME", 20, 1, last * 86400 + 86399.9, "31DEC9999:23:59:59.9"},
      {"DATETIME", 20, 1, last * 86400 + 86399.96, "********************"},  /* shows as year 10000 */
      {"DATETIME", 18, 0, first * 86400 - 1, "******************"},
      {"DATETIME", 7, 0, 0, "01JAN60"},
      {"DATETIME", 40, 39, 0, "                      01JAN1960:00:00:00"},
      {"DATETIME", 21, 2, -0.125, "31DEC1959:23:59:59.88"},  /* 59.875 as shown */
      {"DATETIME", 21, 2, 1.005, "01JAN1960:00:00:01.01"},
      {"TIME", 11, 2, 1.005, " 0:00:01.01"},
      {"TIME", 10, 2, 59.995, "0:01:00.00"},
      {"TIME", 8, 0, 59.9999, " 0:00:59"},                    /* whole seconds are cut */
      {"TIME", 8, 0, -3723, "-1:02:03"},
      {"TIME", 2, 0, 3723, " 1"},
      {"TIME", 20, 19, 3723.5, "             1:02:03"},
      {"TIME", 20, 9, 3723.5, "   1:02:03.500000000"},
  };
  expect_formatted(rows);
}

// A width of 0 takes the default, and any other width is moved to the nearest limit instead of
// being refused.
TEST_F(Formats, WidthAndDecimalsAreSettledAgainstTheLimits) {
  EXPECT_EQ(format_number("COMMA", 0, 0, 1234), " 1,234");          /* default width 6 */
  EXPECT_EQ(format_number("COMMA", 99, 0, 1).size(), 32u);          /* the maximum */
  EXPECT_EQ(format_number("E", 3, 0, 1).size(), 7u);                /* the minimum */
  EXPECT_EQ(format_number("DATETIME", 0, 0, 0), "01JAN60:00:00:00"); /* default 16 */
  vek::status_t s = 0;
  // The digit alone would fit in 5 bytes, but the field is 10 wide, so the call fails rather than
  // write part of a number.
  EXPECT_EQ(format_number("COMMA", 10, 0, 1, &s, 5), "<failed>");
  EXPECT_EQ(s, hk::formats::status_output_too_small);
}

TEST_F(Formats, CharacterFormatsPadCutAndMap) {
  EXPECT_EQ(format_text("$", 8, "abc"), "abc     ");
  EXPECT_EQ(format_text("$", 2, "abc"), "ab");
  EXPECT_EQ(format_text("$", 0, "abc"), "abc");          /* width 0: the text's length */
  EXPECT_EQ(format_text("$UPCASE", 0, "abc"), "ABC");
  // The inner quote is doubled and the outer ones are added, which makes 6 characters, then 2
  // blanks of padding.
  EXPECT_EQ(format_text("$QUOTE", 8, "a\"b"), "\"a\"\"b\"  ");
  // Each character gives two hex digits, so with width 0 the field is twice as long as the text.
  EXPECT_EQ(format_text("$HEX", 0, "AB"), "4142");
  // Unlike the numeric case above, a text that does not fit the room is cut and the status stays
  // ok.
  EXPECT_EQ(format_text("$", 20, "abcdef", 4), "abcd"); /* never beyond the room */
  /* A number with a character format, a text with a numeric one. */
  EXPECT_EQ(format_number("$", 5, 0, 2.5), "2.5  ");
  // A numeric format puts text at the right of the field, where its numbers end; the character
  // formats pad on the right.
  EXPECT_EQ(format_text("COMMA", 6, "x"), "     x");
  EXPECT_EQ(format_text("COMMA", 6, ""), "      ");
}

TEST_F(Formats, FormatApplyRendersTheDatetimeOfTheSharedHelpers) {
  // One byte more than the 21 asked for. The comparison takes exactly 21, so it needs no
  // terminator from the service.
  char buf[22] = {};
  ASSERT_EQ(host_format_apply(0, 21, 2, handle("DATETIME", F), buf), vek::status_ok);
  EXPECT_EQ(std::string(buf, 21), "01JAN1960:00:00:00.00");
  EXPECT_EQ(host_format_apply(0, 21, 2, reinterpret_cast<void *>(7), buf), hk::formats::status_bad_handle);
}

TEST_F(Formats, NumericInformatsReadNumbersDatesAndTimes) {
  struct row {
    const char *name;
    int width, decimals;
    const char *text;
    // NAN is only a marker in this table. It cannot be compared with ==, so the loop turns it into
    // a check of the missing bits.
    double expected;  /* NAN: the missing value */
  };
  // With 2 implied decimals "1234" is 1234 / 100 = 12.34. "1:02:03" is 3600 + 120 + 3 = 3723
  // seconds, and "100:00" is hours and minutes, 360000 seconds. Two-digit years 60 and 24 become
  // 1960 and 2024. A date alone read as a datetime is midnight of that day.
  const row rows[] = {
      {"", 0, 0, " 12.5 ", 12.5},
      {"", 0, 2, "1234", 12.34},
      {"", 0, 2, "12.5", 12.5},       /* a written point wins over the decimals */
      {"", 3, 0, "12345", 123},       /* only the width is read */
      {"BEST", 0, 0, "-1.5e3", -1500},
      {"", 0, 0, ".", NAN},
      {"", 0, 0, "", NAN},
      {"COMMA", 0, 0, "1,234.5", 1234.5},
      {"COMMA", 0, 0, "(1,000)", -1000},
      {"DOLLAR", 0, 0, "$1,000", 1000},
      {"PERCENT", 0, 0, "25%", 0.25},
      {"HEX", 0, 0, "ff", 255},
      {"DATE", 0, 0, "01JAN1960", 0},
      {"DATE", 0, 0, "1jan60", 0},
      {"DATE", 0, 0, "31-Dec-1959", -1},
      {"DATE", 0, 0, "29FEB2024", host_date(2024, 2, 29)},
      {"DATETIME", 0, 0, "01JAN1960:00:00:01.5", 1.5},
      {"DATETIME", 0, 0, "02JAN1960 10:00", 86400 + 36000},
      {"TIME", 0, 0, "1:02:03", 3723},
      {"TIME", 0, 0, "100:00", 360000},
      {"YYMMDD", 0, 0, "2024-02-29", host_date(2024, 2, 29)},
      {"YYMMDD", 0, 0, "240229", host_date(2024, 2, 29)},
      {"YYMMDD", 0, 0, "20240229", host_date(2024, 2, 29)},
      {"MMDDYY", 0, 0, "12/25/2024", host_date(2024, 12, 25)},
      {"DDMMYY", 0, 0, "25/12/24", host_date(2024, 12, 25)},
      {"ANYDTDTE", 0, 0, "2024-03-05", host_date(2024, 3, 5)},
      {"ANYDTDTE", 0, 0, "05MAR2024", host_date(2024, 3, 5)},
      {"ANYDTDTM", 0, 0, "2024-03-05T10:20:30Z", host_date(2024, 3, 5) * 86400 + 37230},
      {"ANYDTDTM", 0, 0, "05MAR2024:10:20:30", host_date(2024, 3, 5) * 86400 + 37230},
      {"ANYDTDTM", 0, 0, "2024-03-05", host_date(2024, 3, 5) * 86400},
  };
  for (const row &r : rows) {
    // Starts as a failure, so the check for ok passes only if the call delivers it.
    vek::status_t s = -1;
    double v = read_number(r.name, r.width, r.decimals, r.text, &s);
    EXPECT_EQ(s, vek::status_ok) << r.name << " " << r.text;
    // An empty text and a lone period are proper ways to write missing, so their status is ok and
    // not invalid data.
    if (std::isnan(r.expected))
      EXPECT_TRUE(is_missing(v)) << r.name << " " << r.text;
    else
      EXPECT_DOUBLE_EQ(v, r.expected) << r.name << " " << r.text;
  }
}

/* Signs, parentheses, percent signs, implied decimals and the ends of the
 * ranges; what cannot be read is invalid data with the missing value. */
TEST_F(Formats, InformatsReadNegativeParenthesisedAndEdgeInputs) {
  struct row {
    const char *name;
    int decimals;
    const char *text;
    double expected;  /* NAN: invalid data */
  };
  // A percent sign divides by 100, and without one "25" stays 25. Parentheses negate, so a second
  // sign inside them is refused. HEX is read as unsigned: sixteen F digits give 2 to the power 64
  // after rounding to a double, although the HEX format writes -1 with the same digits.
  // "-0:00:00.5" needs the sign taken from the text, because an hour of zero cannot carry it.
  const row rows[] = {
      {"PERCENT", 0, "(5%)", -0.05},
      {"PERCENT", 0, "(5)%", -0.05},
      {"PERCENT", 0, "-5%", -0.05},
      {"PERCENT", 0, " ( 5 % ) ", -0.05},
      {"PERCENT", 0, "12.34%", 0.1234},
      {"PERCENT", 0, "(1,234.5%)", -12.345},
      {"PERCENT", 2, "5%", 0.05},       /* the sign, not the decimals, scales */
      {"PERCENT", 0, "25", 25},
      {"PERCENT", 0, "(5%", NAN},
      {"COMMA", 0, "(1,000)", -1000},
      {"COMMA", 0, "( 5 )", -5},
      {"COMMA", 0, "-1,000.5", -1000.5},
      {"COMMA", 2, "(1234)", -12.34},
      {"DOLLAR", 0, "($1,234.56)", -1234.56},
      {"DOLLAR", 0, "-$5", -5},
      {"COMMA", 0, "(-5)", NAN},
      {"COMMA", 0, "(+5)", NAN},
      {"COMMA", 0, "()", NAN},
      {"COMMA", 0, "(.)", NAN},
      {"COMMA", 0, "-(5)", NAN},
      {"", 2, "-1234", -12.34},
      {"", 25, "1234", 1.234e-22},      /* the double nearest to the decimal */
      {"", 1, "12e1", 120},             /* an exponent: no implied decimals */
      {"", 0, "-.5", -0.5},
      {"", 0, "+5", 5},
      {"", 0, "5.", 5},
      {"", 0, "1.5D2", 150},
      {"", 0, "-", NAN},
      {"", 0, "1e", NAN},
      {"", 0, "1e400", NAN},
      {"", 0, "(5)", NAN},
      {"HEX", 0, "7FFFFFFF", 2147483647},
      {"HEX", 0, "FFFFFFFFFFFFFFFF", 18446744073709551615.0},
      {"HEX", 0, "12345678901234567", NAN},
      {"HEX", 0, "-1", NAN},
      {"TIME", 0, "-1:02:03", -3723},
      {"TIME", 0, "-0:00:00.5", -0.5},
      {"TIME", 0, "--1", NAN},
      {"DATE", 0, "01JAN1582", host_date(1582, 1, 1)},
      {"DATE", 0, "31DEC9999", host_date(9999, 12, 31)},
      {"DATE", 0, "31DEC1581", NAN},
      {"DATE", 0, "01JAN10000", NAN},
      {"YYMMDD", 0, "99991231", host_date(9999, 12, 31)},
      {"YYMMDD", 0, "1582-01-01", host_date(1582, 1, 1)},
      {"DDMMYY", 0, "31/12/1581", NAN},
      {"DATETIME", 0, "31DEC9999:23:59:59", host_date(9999, 12, 31) * 86400 + 86399},
  };
  for (const row &r : rows) {
    vek::status_t s = -1;
    double v = read_number(r.name, 0, r.decimals, r.text, &s);
    // Here the marker stands for unreadable text, so the status must say so too; in the table
    // before, missing came with ok.
    if (std::isnan(r.expected)) {
      EXPECT_EQ(s, hk::formats::status_invalid_data) << r.name << " " << r.text;
      EXPECT_TRUE(is_missing(v)) << r.name << " " << r.text;
    } else {
      EXPECT_EQ(s, vek::status_ok) << r.name << " " << r.text;
      // Exact equality, stricter than the table before: scaling by implied decimals must give the
      // nearest double, and repeated division by ten could drift from it.
      EXPECT_EQ(v, r.expected) << r.name << " " << r.text;
    }
  }
}

TEST_F(Formats, InvalidDataIsAWarningWithTheMissingValue) {
  // Besides plain garbage, these are texts of the right shape with an impossible part: 29 February
  // in a year that is not a leap year, month 13, minute 60, hour 25.
  const struct {
    const char *name;
    const char *text;
  } rows[] = {{"", "abc"},          {"", "1.2.3"},        {"DATE", "29FEB2023"}, {"DATE", "01XYZ1960"},
              {"YYMMDD", "2024-13-01"}, {"TIME", "1:60"}, {"ANYDTDTM", "2024-03-05 25:00"},
              {"HEX", "xyz"}};
  for (const auto &r : rows) {
    vek::status_t s = 0;
    double v = read_number(r.name, 0, 0, r.text, &s);
    EXPECT_EQ(s, hk::formats::status_invalid_data) << r.name << " " << r.text;
    EXPECT_TRUE(is_missing(v)) << r.name << " " << r.text;
  }
  vek::status_t s = 0;
  // The value is ignored; the call is made for its status and for the text that the message
  // quotes.
  read_number("DATE", 0, 0, "31FEB2024", &s);
  EXPECT_EQ(status_text(s),
            "WARNING: The text \"31FEB2024\" is not valid data for the informat DATE; the value is missing.");
}

TEST_F(Formats, CharacterInformatsReadTexts) {
  // "$" drops leading blanks but keeps the trailing one, while $CHAR below keeps leading blanks as
  // well.
  EXPECT_EQ(read_text("$", 0, "  abc "), "abc ");
  EXPECT_EQ(read_text("$CHAR", 0, "  abc"), "  abc");
  EXPECT_EQ(read_text("$UPCASE", 0, "abc"), "ABC");
  EXPECT_EQ(read_text("$", 2, "abc"), "ab");
  EXPECT_EQ(read_text("$QUOTE", 0, "\"a\"\"b\""), "a\"b");
  // The text is read as a number first, which removes the comma, and then written out as
  // characters.
  EXPECT_EQ(read_text("COMMA", 0, "1,234"), "1234");  /* a numeric informat read as text */
}

TEST_F(Formats, InformatApplyReadsANumberWithTheTextsLength) {
  double v = 0;
  const char *text = "2024-03-05T00:00:01";
  // This service takes no request block; the length of the text takes the place of the width.
  EXPECT_EQ(host_informat_apply(text, static_cast<int32_t>(std::strlen(text)), 0, handle("ANYDTDTM", I), &v),
            vek::status_ok);
  EXPECT_DOUBLE_EQ(v, host_date(2024, 3, 5) * 86400 + 1);
  // The handle is real but belongs to a format, so the informat service has to check the kind as
  // well as the handle.
  EXPECT_EQ(host_informat_apply(text, 4, 0, handle("COMMA", F), &v), hk::formats::status_bad_handle);
}

/* ---- functions ---- */

struct argument_block {
  // Raw bytes, because the block ends in as many arguments as the call has and its size is known
  // only at run time.
  std::vector<uint8_t> bytes;
  // The block points into this vector and into texts. Neither may be resized after construction,
  // and a copy of the struct would still point into the vectors of its source.
  std::vector<double> numbers;
  std::vector<std::string> strings;   /* the texts' own copies: the block outlives its arguments */
  std::vector<vek::host_text_descriptor> texts;

  /* kinds: 'n' a number, 'c' a text; bit4 adds 4 to each kind. */
  argument_block(const std::vector<double> &nums, const std::vector<std::string> &strs, const char *kinds,
                 bool bit4 = false)
      : numbers(nums), strings(strs), texts(strs.size()) {
    size_t n = std::strlen(kinds);
    // Zeroed first, so fields that the constructor does not set are 0 and not random.
    bytes.assign(vek::function_argument_block_size(n), 0);
    auto *b = reinterpret_cast<vek::function_argument_block *>(bytes.data());
    b->one = 1;
    b->count = static_cast<uint32_t>(n);
    // Numbers and texts are counted apart while kinds gives the order: {2, 3}, {"hello"} and "cnn"
    // become "hello", 2, 3. kinds must not ask for more of either than was passed, as the indexes
    // are not checked.
    size_t ni = 0, ti = 0;
    for (size_t i = 0; i < n; ++i) {
      uint8_t kind = kinds[i] == 'n' ? 1 : 2;
      // A number is kind 1 and a text 2; with bit4 they become 5 and 6.
      b->arguments[i].kind = static_cast<uint8_t>(kind | (bit4 ? 4 : 0));
      if (kinds[i] == 'n') {
        b->arguments[i].value = &numbers[ni++];
      } else {
        auto &t = texts[ti];
        t.text = strings[ti].data();
        // Lengths are 16 bits wide, so a text must not be longer than 65535 bytes.
        t.length = t.capacity = static_cast<uint16_t>(strings[ti].size());
        b->arguments[i].value = &t;
        ++ti;
      }
    }
  }
  void *data() { return bytes.data(); }
};

// Derives from Formats so that tests can use the same message and number helpers next to the
// function calls.
class Functions : public Formats {
 protected:
  // Takes two steps: the lookup with 'U' fills a function descriptor where a format would give
  // limits, and hands back an id; that id is exchanged for the address to call.
  vek::host_function *entry(const char *name, vek::function_descriptor *d = nullptr) {
    vek::function_descriptor local{};
    void *id = nullptr;
    EXPECT_EQ(host_format_create(nullptr, name, static_cast<int32_t>(std::strlen(name)), 'U',
                                 d ? d : &local, &id),
              vek::status_ok);
    vek::host_function *e = nullptr;
    // The id is a small number carried in a pointer, so it is converted back through uintptr_t and
    // never followed.
    EXPECT_EQ(host_function_entry(nullptr, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(id)), &e),
              vek::status_ok);
    return e;
  }
  std::string text_call(const char *name, argument_block &b, vek::status_t *status = nullptr) {
    std::vector<char> out(32767);
    // The descriptor offers 32767 bytes of room, and the entry sets length to what it wrote; only
    // that part is returned.
    vek::host_text_descriptor r{32767, 32767, 0, out.data()};
    vek::status_t s = entry(name)(b.data(), &r);
    if (status) *status = s;
    return std::string(out.data(), r.length);
  }
};

TEST_F(Functions, DescriptorsSayCountsFlagsAndKinds) {
  vek::function_descriptor d{};
  entry("substr", &d);
  EXPECT_EQ(d.min_arguments, 2);
  EXPECT_EQ(d.max_arguments, 3);
  EXPECT_EQ(d.flags, vek::function_flag_char_result);
  // Arguments are counted from 1: the text comes first, followed by the two numbers.
  EXPECT_FALSE(vek::function_argument_numeric(d.type_mask, 1));
  EXPECT_TRUE(vek::function_argument_numeric(d.type_mask, 2));
  EXPECT_TRUE(vek::function_argument_numeric(d.type_mask, 3));
  entry("MAX", &d);
  EXPECT_EQ(d.min_arguments, 1);
  // A maximum of 0 means no upper limit, not no arguments; the next test passes MAX four.
  EXPECT_EQ(d.max_arguments, 0);
  for (int i = 1; i <= 10; ++i) EXPECT_TRUE(vek::function_argument_numeric(d.type_mask, i));

  void *id = nullptr;
  vek::status_t s = host_format_create(nullptr, "NOPE", 4, 'U', &d, &id);
  EXPECT_EQ(status_text(s), "ERROR: The function NOPE was not found.");
  vek::host_function *e = nullptr;
  // An id that was not handed out must be answered with a status, not used as an index.
  EXPECT_EQ(host_function_entry(nullptr, 9999, &e), hk::formats::status_function_not_found);
}

TEST_F(Functions, EntriesComputeFromTheirBlocks) {
  argument_block abs_args({-2.5}, {}, "n");
  double r = 0;
  EXPECT_EQ(entry("ABS")(abs_args.data(), &r), vek::status_ok);
  EXPECT_EQ(r, 2.5);

  const double missing = std::bit_cast<double>(vek::missing_double_bits);
  // The missing value among the arguments is skipped; it neither wins nor makes the result
  // missing.
  argument_block max_args({3, missing, 7, 1}, {}, "nnnn");
  EXPECT_EQ(entry("MAX")(max_args.data(), &r), vek::status_ok);
  EXPECT_EQ(r, 7);

  // Positions count from 1, so 3 characters from position 2 of "hello" are "ell".
  argument_block substr_args({2, 3}, {"hello"}, "cnn");
  EXPECT_EQ(text_call("SUBSTR", substr_args), "ell");
  // JOIN wants its texts marked with the extra 4; the same call without it is refused further
  // down. The first text is the separator.
  argument_block join_args({}, {"-", "a", "b", "c"}, "cccc", true);
  EXPECT_EQ(text_call("JOIN", join_args), "a-b-c");
  // The replacement comes before the character it replaces: each "." becomes "_".
  argument_block translate_args({}, {"a.b.c", "_", "."}, "ccc");
  EXPECT_EQ(text_call("TRANSLATE", translate_args), "a_b_c");

  /* First-argument entries: a value pointer, a text descriptor, a text. */
  double x = 16;
  // SQRT is not given a block: its entry takes the address of the number itself, so passing an
  // argument_block here would read the block's first bytes as the value.
  EXPECT_EQ(entry("SQRT")(&x, &r), vek::status_ok);
  EXPECT_EQ(r, 4);
  // Six characters, of which the last two are blanks; LENGTH does not count those but does count
  // the blank inside.
  vek::host_text_descriptor t{6, 6, 0, const_cast<char *>("ab c  ")};
  EXPECT_EQ(entry("LENGTH")(&t, &r), vek::status_ok);
  EXPECT_EQ(r, 4);
  EXPECT_EQ(entry("FIRSTDIGIT")(const_cast<char *>("ab3"), &r), vek::status_ok);
  EXPECT_EQ(r, 3);
  // A null text is accepted and gives 0 with status ok.
  EXPECT_EQ(entry("FIRSTDIGIT")(nullptr, &r), vek::status_ok);
  EXPECT_EQ(r, 0);
}

/* ROUND rounds as the formats do: half away from zero on the decimal
 * value, and the multiple it gives is the double of its decimal. */
TEST_F(Functions, RoundAgreesWithTheFormats) {
  // 7 to the unit 2 is 3.5 units, which goes away from zero to 4 units, 8. 1234.5678 to 10 is
  // 123.45678 units, so 1230. shown is the original value through 8.2, whatever the unit.
  const struct {
    double value, unit, expected;
    const char *shown;  /* the value through 8.2 */
  } rows[] = {
      {2.5, 1, 3, "    2.50"},       {-2.5, 1, -3, "   -2.50"},    {0.5, 1, 1, "    0.50"},
      {2.675, 0.01, 2.68, "    2.68"}, {1.005, 0.01, 1.01, "    1.01"}, {-1.005, 0.01, -1.01, "   -1.01"},
      {0.125, 0.01, 0.13, "    0.13"}, {1.0049999, 0.01, 1, "    1.00"}, {0.35, 0.1, 0.4, "    0.35"},
      {1234.5678, 10, 1230, " 1234.57"}, {7, 2, 8, "    7.00"},
  };
  for (const auto &r : rows) {
    argument_block args({r.value, r.unit}, {}, "nn");
    double result = 0;
    ASSERT_EQ(entry("ROUND")(args.data(), &result), vek::status_ok);
    // Exact equality: the result must be the double nearest to 2.68, which multiplying 268 by 0.01
    // need not give.
    EXPECT_EQ(result, r.expected) << r.value << " to " << r.unit;
    EXPECT_EQ(format_number("", 8, 2, r.value), r.shown) << r.value;
    // Only this unit matches the two decimals of 8.2, so only here must rounding first and then
    // formatting show the same text.
    if (r.unit == 0.01) {
      EXPECT_EQ(format_number("", 8, 2, result), r.shown) << r.value;
    }
  }
}

TEST_F(Functions, BadArgumentsAreWarningsAndWrongBlocksFailures) {
  // Both a negative root and the remainder by zero below are bad values in a well formed call, so
  // they are warnings with a missing result.
  double r = 0, x = -1;
  vek::status_t s = entry("SQRT")(&x, &r);
  EXPECT_EQ(s, hk::formats::status_invalid_argument);
  EXPECT_TRUE(is_missing(r));
  EXPECT_EQ(status_text(s), "WARNING: An argument of the function SQRT is not valid; the result is missing or empty.");

  argument_block mod_args({5, 0}, {}, "nn");
  EXPECT_EQ(entry("MOD")(mod_args.data(), &r), hk::formats::status_invalid_argument);

  /* A block whose kinds or count do not match the descriptor is refused. */
  argument_block join_plain({}, {"-", "a"}, "cc", false);
  // The returned text is not looked at; the call is made for the status of the refused block.
  text_call("JOIN", join_plain, &s);
  EXPECT_EQ(s, hk::formats::status_wrong_argument_kind);
  EXPECT_EQ(status_text(s), "ERROR: Argument 1 of the function JOIN is not of the kind that the function takes.");
  argument_block abs_text({}, {"x"}, "c");
  EXPECT_EQ(entry("ABS")(abs_text.data(), &r), hk::formats::status_wrong_argument_kind);
  // ABS takes one argument. The message must report the count found in the block, 2.
  argument_block abs_two({1, 2}, {}, "nn");
  s = entry("ABS")(abs_two.data(), &r);
  EXPECT_EQ(status_text(s), "ERROR: The function ABS does not take 2 arguments.");
}

}  // namespace
