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

constexpr char F = 'F', I = 'I';

bool is_missing(double v) { return std::bit_cast<uint64_t>(v) == vek::missing_double_bits; }

double host_date(int y, int m, int d) { return static_cast<double>(hk::host_date_from_civil(y, m, d)); }

class Formats : public ::testing::Test {
 protected:
  vektest::module_session ms;

  void *handle(const char *name, int kind, vek::format_limits *limits = nullptr) {
    void *h = nullptr;
    EXPECT_EQ(host_format_create(nullptr, name, static_cast<int32_t>(std::strlen(name)), kind, limits, &h),
              vek::status_ok)
        << name;
    return h;
  }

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
    r.capacity = capacity;
    vek::status_t s = host_format_num(&r, handle(name, F));
    if (status) *status = s;
    if (s < 0) return "<failed>";
    EXPECT_EQ(r.capacity, r.output_length);
    return std::string(out, r.capacity);
  }

  std::string format_text(const char *name, int width, const std::string &text, uint32_t capacity = 256) {
    char out[256];
    vek::format_apply_request r{};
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
    double value = -12345;
    vek::format_apply_request r{};
    r.width = static_cast<uint32_t>(width);
    r.decimals = static_cast<uint32_t>(decimals);
    r.value = text.data();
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
    int16_t width = 99, decimals = 99;
    vek::format_parse_request request{};
    request.text = r.text;
    request.text_length = static_cast<uint16_t>(std::strlen(r.text));
    vek::status_t s = host_format_parse(&request, name, &width, &decimals);
    if (!r.valid) {
      EXPECT_EQ(s, hk::formats::status_bad_spec) << r.text;
      EXPECT_EQ(status_text(s), "ERROR: The format specification " + std::string(r.text) + " is not valid.");
      continue;
    }
    ASSERT_EQ(s, vek::status_ok) << r.text;
    std::string padded = std::string(r.name) + std::string(32 - std::strlen(r.name), ' ');
    EXPECT_EQ(std::string(name, 32), padded) << r.text;
    EXPECT_EQ(width, r.width) << r.text;
    EXPECT_EQ(decimals, r.decimals) << r.text;
  }
}

TEST_F(Formats, LookupGivesLimitsAndNamesAndRefusesUnknownNames) {
  vek::format_limits l{};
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
  EXPECT_EQ(plain_blank, plain_empty);
  EXPECT_EQ(std::string(host_format_name(nullptr, plain_blank), 32), std::string(32, ' '));
  /* Formats and informats are looked up apart. */
  EXPECT_NE(handle("DATE", F), handle("DATE", I));

  void *h = nullptr;
  vek::status_t s = host_format_create(nullptr, "NOSUCH", 6, F, nullptr, &h);
  EXPECT_EQ(s, hk::formats::status_format_not_found);
  EXPECT_EQ(status_text(s), "ERROR: The format NOSUCH was not found.");
  s = host_format_create(nullptr, "ANYDTDTM", 8, F, nullptr, &h);
  EXPECT_EQ(s, hk::formats::status_format_not_found);
  s = host_format_create(nullptr, "NOSUCH", 6, I, nullptr, &h);
  EXPECT_EQ(status_text(s), "ERROR: The informat NOSUCH was not found.");
  EXPECT_EQ(host_format_free(nullptr, comma), vek::status_ok);
  EXPECT_EQ(host_format_free(nullptr, reinterpret_cast<void *>(1)), hk::formats::status_bad_handle);
  EXPECT_EQ(host_format_name(nullptr, reinterpret_cast<void *>(1)), nullptr);
}

TEST_F(Formats, NumericFormatsFillTheirWidth) {
  const double missing = std::bit_cast<double>(vek::missing_double_bits);
  struct row {
    const char *name;
    int width, decimals;
    double value;
    const char *expected;
  };
  const row rows[] = {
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
  for (const row &r : rows)
    EXPECT_EQ(format_number(r.name, r.width, r.decimals, r.value), r.expected)
        << r.name << r.width << "." << r.decimals << " of " << r.value;
}

TEST_F(Formats, WidthAndDecimalsAreSettledAgainstTheLimits) {
  EXPECT_EQ(format_number("COMMA", 0, 0, 1234), " 1,234");          /* default width 6 */
  EXPECT_EQ(format_number("COMMA", 99, 0, 1).size(), 32u);          /* the maximum */
  EXPECT_EQ(format_number("E", 3, 0, 1).size(), 7u);                /* the minimum */
  EXPECT_EQ(format_number("DATETIME", 0, 0, 0), "01JAN60:00:00:00"); /* default 16 */
  vek::status_t s = 0;
  EXPECT_EQ(format_number("COMMA", 10, 0, 1, &s, 5), "<failed>");
  EXPECT_EQ(s, hk::formats::status_output_too_small);
}

TEST_F(Formats, CharacterFormatsPadCutAndMap) {
  EXPECT_EQ(format_text("$", 8, "abc"), "abc     ");
  EXPECT_EQ(format_text("$", 2, "abc"), "ab");
  EXPECT_EQ(format_text("$", 0, "abc"), "abc");          /* width 0: the text's length */
  EXPECT_EQ(format_text("$UPCASE", 0, "abc"), "ABC");
  EXPECT_EQ(format_text("$QUOTE", 8, "a\"b"), "\"a\"\"b\"  ");
  EXPECT_EQ(format_text("$HEX", 0, "AB"), "4142");
  EXPECT_EQ(format_text("$", 20, "abcdef", 4), "abcd"); /* never beyond the room */
  /* A number with a character format, a text with a numeric one. */
  EXPECT_EQ(format_number("$", 5, 0, 2.5), "2.5  ");
  EXPECT_EQ(format_text("COMMA", 6, "x"), "     x");
  EXPECT_EQ(format_text("COMMA", 6, ""), "      ");
}

TEST_F(Formats, FormatApplyRendersTheDatetimeOfTheSharedHelpers) {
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
    double expected;  /* NAN: the missing value */
  };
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
    vek::status_t s = -1;
    double v = read_number(r.name, r.width, r.decimals, r.text, &s);
    EXPECT_EQ(s, vek::status_ok) << r.name << " " << r.text;
    if (std::isnan(r.expected))
      EXPECT_TRUE(is_missing(v)) << r.name << " " << r.text;
    else
      EXPECT_DOUBLE_EQ(v, r.expected) << r.name << " " << r.text;
  }
}

TEST_F(Formats, InvalidDataIsAWarningWithTheMissingValue) {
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
  read_number("DATE", 0, 0, "31FEB2024", &s);
  EXPECT_EQ(status_text(s),
            "WARNING: The text \"31FEB2024\" is not valid data for the informat DATE; the value is missing.");
}

TEST_F(Formats, CharacterInformatsReadTexts) {
  EXPECT_EQ(read_text("$", 0, "  abc "), "abc ");
  EXPECT_EQ(read_text("$CHAR", 0, "  abc"), "  abc");
  EXPECT_EQ(read_text("$UPCASE", 0, "abc"), "ABC");
  EXPECT_EQ(read_text("$", 2, "abc"), "ab");
  EXPECT_EQ(read_text("$QUOTE", 0, "\"a\"\"b\""), "a\"b");
  EXPECT_EQ(read_text("COMMA", 0, "1,234"), "1234");  /* a numeric informat read as text */
}

TEST_F(Formats, InformatApplyReadsANumberWithTheTextsLength) {
  double v = 0;
  const char *text = "2024-03-05T00:00:01";
  EXPECT_EQ(host_informat_apply(text, static_cast<int32_t>(std::strlen(text)), 0, handle("ANYDTDTM", I), &v),
            vek::status_ok);
  EXPECT_DOUBLE_EQ(v, host_date(2024, 3, 5) * 86400 + 1);
  EXPECT_EQ(host_informat_apply(text, 4, 0, handle("COMMA", F), &v), hk::formats::status_bad_handle);
}

/* ---- functions ---- */

struct argument_block {
  std::vector<uint8_t> bytes;
  std::vector<double> numbers;
  std::vector<std::string> strings;   /* the texts' own copies: the block outlives its arguments */
  std::vector<vek::host_text_descriptor> texts;

  /* kinds: 'n' a number, 'c' a text; bit4 adds 4 to each kind. */
  argument_block(const std::vector<double> &nums, const std::vector<std::string> &strs, const char *kinds,
                 bool bit4 = false)
      : numbers(nums), strings(strs), texts(strs.size()) {
    size_t n = std::strlen(kinds);
    bytes.assign(vek::function_argument_block_size(n), 0);
    auto *b = reinterpret_cast<vek::function_argument_block *>(bytes.data());
    b->one = 1;
    b->count = static_cast<uint32_t>(n);
    size_t ni = 0, ti = 0;
    for (size_t i = 0; i < n; ++i) {
      uint8_t kind = kinds[i] == 'n' ? 1 : 2;
      b->arguments[i].kind = static_cast<uint8_t>(kind | (bit4 ? 4 : 0));
      if (kinds[i] == 'n') {
        b->arguments[i].value = &numbers[ni++];
      } else {
        auto &t = texts[ti];
        t.text = strings[ti].data();
        t.length = t.capacity = static_cast<uint16_t>(strings[ti].size());
        b->arguments[i].value = &t;
        ++ti;
      }
    }
  }
  void *data() { return bytes.data(); }
};

class Functions : public Formats {
 protected:
  vek::host_function *entry(const char *name, vek::function_descriptor *d = nullptr) {
    vek::function_descriptor local{};
    void *id = nullptr;
    EXPECT_EQ(host_format_create(nullptr, name, static_cast<int32_t>(std::strlen(name)), 'U',
                                 d ? d : &local, &id),
              vek::status_ok);
    vek::host_function *e = nullptr;
    EXPECT_EQ(host_function_entry(nullptr, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(id)), &e),
              vek::status_ok);
    return e;
  }
  std::string text_call(const char *name, argument_block &b, vek::status_t *status = nullptr) {
    std::vector<char> out(32767);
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
  EXPECT_FALSE(vek::function_argument_numeric(d.type_mask, 1));
  EXPECT_TRUE(vek::function_argument_numeric(d.type_mask, 2));
  EXPECT_TRUE(vek::function_argument_numeric(d.type_mask, 3));
  entry("MAX", &d);
  EXPECT_EQ(d.min_arguments, 1);
  EXPECT_EQ(d.max_arguments, 0);
  for (int i = 1; i <= 10; ++i) EXPECT_TRUE(vek::function_argument_numeric(d.type_mask, i));

  void *id = nullptr;
  vek::status_t s = host_format_create(nullptr, "NOPE", 4, 'U', &d, &id);
  EXPECT_EQ(status_text(s), "ERROR: The function NOPE was not found.");
  vek::host_function *e = nullptr;
  EXPECT_EQ(host_function_entry(nullptr, 9999, &e), hk::formats::status_function_not_found);
}

TEST_F(Functions, EntriesComputeFromTheirBlocks) {
  argument_block abs_args({-2.5}, {}, "n");
  double r = 0;
  EXPECT_EQ(entry("ABS")(abs_args.data(), &r), vek::status_ok);
  EXPECT_EQ(r, 2.5);

  const double missing = std::bit_cast<double>(vek::missing_double_bits);
  argument_block max_args({3, missing, 7, 1}, {}, "nnnn");
  EXPECT_EQ(entry("MAX")(max_args.data(), &r), vek::status_ok);
  EXPECT_EQ(r, 7);

  argument_block substr_args({2, 3}, {"hello"}, "cnn");
  EXPECT_EQ(text_call("SUBSTR", substr_args), "ell");
  argument_block join_args({}, {"-", "a", "b", "c"}, "cccc", true);
  EXPECT_EQ(text_call("JOIN", join_args), "a-b-c");
  argument_block translate_args({}, {"a.b.c", "_", "."}, "ccc");
  EXPECT_EQ(text_call("TRANSLATE", translate_args), "a_b_c");

  /* First-argument entries: a value pointer, a text descriptor, a text. */
  double x = 16;
  EXPECT_EQ(entry("SQRT")(&x, &r), vek::status_ok);
  EXPECT_EQ(r, 4);
  vek::host_text_descriptor t{6, 6, 0, const_cast<char *>("ab c  ")};
  EXPECT_EQ(entry("LENGTH")(&t, &r), vek::status_ok);
  EXPECT_EQ(r, 4);
  EXPECT_EQ(entry("FIRSTDIGIT")(const_cast<char *>("ab3"), &r), vek::status_ok);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(entry("FIRSTDIGIT")(nullptr, &r), vek::status_ok);
  EXPECT_EQ(r, 0);
}

TEST_F(Functions, BadArgumentsAreWarningsAndWrongBlocksFailures) {
  double r = 0, x = -1;
  vek::status_t s = entry("SQRT")(&x, &r);
  EXPECT_EQ(s, hk::formats::status_invalid_argument);
  EXPECT_TRUE(is_missing(r));
  EXPECT_EQ(status_text(s), "WARNING: An argument of the function SQRT is not valid; the result is missing or empty.");

  argument_block mod_args({5, 0}, {}, "nn");
  EXPECT_EQ(entry("MOD")(mod_args.data(), &r), hk::formats::status_invalid_argument);

  /* A block whose kinds or count do not match the descriptor is refused. */
  argument_block join_plain({}, {"-", "a"}, "cc", false);
  text_call("JOIN", join_plain, &s);
  EXPECT_EQ(s, hk::formats::status_wrong_argument_kind);
  EXPECT_EQ(status_text(s), "ERROR: Argument 1 of the function JOIN is not of the kind that the function takes.");
  argument_block abs_text({}, {"x"}, "c");
  EXPECT_EQ(entry("ABS")(abs_text.data(), &r), hk::formats::status_wrong_argument_kind);
  argument_block abs_two({1, 2}, {}, "nn");
  s = entry("ABS")(abs_two.data(), &r);
  EXPECT_EQ(status_text(s), "ERROR: The function ABS does not take 2 arguments.");
}

}  // namespace
