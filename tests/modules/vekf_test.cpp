/*
 * vekf in a script of the real vekrun module: formats with their widths
 * and decimals settled against the host's limits, character formats,
 * informats to numbers, dates and texts, and host functions whose
 * arguments are checked against their descriptors.
 */
#include <string>

#include "tests/modules/script_eval_fixture.h"

namespace vektest {
namespace {

struct row {
  const char *code;
  const char *expected;
};

class vekf_test : public script_eval_test {
 protected:
  void expect_rows(const row *rows, size_t count) {
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(eval(rows[i].code), rows[i].expected) << rows[i].code;
  }
  template <size_t N>
  void expect_rows(const row (&rows)[N]) {
    expect_rows(rows, N);
  }
  /* An error's message without the position in front of it. */
  void expect_error(const std::string &code, const std::string &message) {
    std::string result = eval(code);
    EXPECT_TRUE(result.rfind("error: ", 0) == 0 && ends_with(result, message))
        << code << "\n  gave: " << result << "\n  want: ..." << message;
  }
};

TEST_F(vekf_test, FormatsApplyWidthsAndDecimals) {
  const row rows[] = {
      {"return vekf.newformat('COMMA10.2')(1234.567)", "\"1,234.57\""},
      /* A name alone gets a period, and the default width. */
      {"return vekf.newformat('comma')(1234)", "\"1,234\""},
      {"return vekf.newformat('8.2')(3.14159)", "\"3.14\""},
      {"return vekf.newformat(8.2)(3.14159)", "\"3.14\""},
      /* The empty format text is the plain w.d with its defaults. */
      {"return vekf.newformat('')(12.7)", "\"13\""},
      {"return vekf.newformat('BEST.')(1/3)", "\"0.3333333333\""},
      {"return vekf.newformat('DOLLAR12.2')(-1234.5)", "\"-$1,234.50\""},
      {"return vekf.newformat('PERCENT8.1')(0.256)", "\"25.6%\""},
      {"return vekf.newformat('Z5.')(7)", "\"00007\""},
      /* Width 0 and decimals 0 keep the closure's own. */
      {"return vekf.newformat('Z5.')(7, 0, 0)", "\"00007\""},
      {"return vekf.newformat('Z5.')(7, 8)", "\"00000007\""},
      {"return vekf.newformat('COMMA10.2')(1234.567, 0, 1)", "\"1,234.6\""},
      /* A width above the maximum is lowered to it, below the minimum raised. */
      {"return #vekf.newformat('Z5.')(7, 99)", "32"},
      {"return vekf.newformat('Z99.')(7) == string.rep('0', 31) .. '7'", "true"},
      {"return vekf.newformat('E3.')(1)", "\"1E+00\""},
      {"return vekf.newformat('COMMA6.')(1234.5, 0, 99)", "\"1234.5\""},
      /* The string form of a number formats as the number; nil as an empty text. */
      {"return vekf.newformat('COMMA10.2')('1234.5')", "\"1,234.50\""},
      {"return vekf.newformat('COMMA10.2')(nil)", "\"\""},
      {"return vekf.newformat('COMMA10.2')('not a number')", "\"not a numb\""},
      /* Results have no blanks around them. */
      {"local f = vekf.newformat('$10.') return f('  x  ')", "\"x\""},
  };
  expect_rows(rows);
}

/* Figures as a script sees them: halves rounded away from zero on the
 * decimal value, widths and decimals of any size held at the format's
 * maximum, asterisks where a value does not fit, negative figures read. */
TEST_F(vekf_test, FiguresRoundAndFitAsShown) {
  const row rows[] = {
      {"return vekf.newformat('8.')(2.5)", "\"3\""},
      {"return vekf.newformat('8.')(-2.5)", "\"-3\""},
      {"return vekf.newformat('DOLLAR10.2')(0.125)", "\"$0.13\""},
      {"return vekf.newformat('8.2')(2.675)", "\"2.68\""},
      {"return vekf.newformat('8.2')(1.005)", "\"1.01\""},
      {"return vekf.newformat('COMMA12.2')(1234.565)", "\"1,234.57\""},
      {"return vekf.newformat('PERCENT6.')(0.285)", "\"29%\""},
      {"return vekf.newformat('E10.')(1234.5)", "\"1.235E+03\""},
      {"return vekf.newformat('Z4.')(-2.5)", "\"-003\""},
      {"return vekf.newformat('8.2')(2.675, 0, 1)", "\"2.7\""},
      {"return vekf.newfunction('round')(2.675, 0.01)", "2.68"},
      {"return vekf.newfunction('round')(2.5)", "3"},
      /* A width or decimals past 16 bits is the maximum, not what wraps. */
      {"return vekf.newformat('COMMA65537.2')(1234.5)", "\"1,234.50\""},
      {"return #vekf.newformat('Z65537.')(7)", "32"},
      {"return vekf.newformat('8.65538')(2.5)", "\"2.5\""},
      {"return vekf.newformat('8.')(2.5, 65537)", "\"3\""},
      /* HEX: what its digits cannot hold is asterisks. */
      {"return vekf.newformat('HEX2.')(255)", "\"FF\""},
      {"return vekf.newformat('HEX2.')(256)", "\"**\""},
      {"return vekf.newformat('HEX4.')(-1)", "\"FFFF\""},
      /* Negative figures read back. */
      {"return vekf.newinformat('PERCENT8.')('(5%)')", "-0.05"},
      {"return vekf.newinformat('COMMA10.')('(1,234.5)')", "-1234.5"},
      {"return vekf.newinformat('TIME8.')('-1:02:03')", "-3723"},
      {"local v = vekf.newinformat('COMMA10.')('(-5)') return v ~= v", "true"},
  };
  expect_rows(rows);
}

TEST_F(vekf_test, DateAndCharacterFormats) {
  const row rows[] = {
      {"return vekf.newformat('DATE9.')(0)", "\"01JAN1960\""},
      {"return vekf.newformat('DATE.')(-1)", "\"31DEC59\""},
      {"return vekf.newformat('DATETIME21.2')(0)", "\"01JAN1960:00:00:00.00\""},
      {"return vekf.newformat('DATETIME.')(86400 * 366 + 3723)", "\"01JAN61:01:02:03\""},
      {"return vekf.newformat('TIME8.')(3723)", "\"1:02:03\""},
      {"return vekf.newformat('YYMMDD10.')(0)", "\"1960-01-01\""},
      {"return vekf.newformat('$UPCASE.')('hello world')", "\"HELLO WORLD\""},
      {"return vekf.newformat('$5.')('abcdefgh')", "\"abcde\""},
      {"return vekf.newformat('$.')('abc')", "\"abc\""},
      {"return vekf.newformat('$QUOTE.')('a')", "\"\\\"a\\\"\""},
      {"return vekf.newformat('$HEX.')('AB')", "\"4142\""},
      /* A number with a character format: its BEST text. */
      {"return vekf.newformat('$.')(2.5)", "\"2.5\""},
  };
  expect_rows(rows);
}

TEST_F(vekf_test, FormatLookupFailuresAreRaised) {
  expect_error("vekf.newformat('NOSUCH.')", ": The format NOSUCH was not found.");
  expect_error("vekf.newformat('COMMA10.x')", ": The format specification COMMA10.x is not valid.");
  expect_error("vekf.newinformat('NOSUCH')", ": The informat NOSUCH was not found.");
  /* Informats and formats are separate: ANYDTDTM reads, it does not write. */
  expect_error("vekf.newformat('ANYDTDTM.')", ": The format ANYDTDTM was not found.");
  expect_error("vekf.newformat({})", "bad argument #1 to 'newformat' (string expected, got table)");
  /* The work area holds 44 bytes and a NUL: longer is refused, never cut. */
  expect_error("vekf.newformat(string.rep('A', 44))",
               "bad argument #1 to 'newformat' (format specification is too long)");
  expect_error("vekf.newformat(string.rep('A', 45) .. '.')",
               "bad argument #1 to 'newformat' (format specification is too long)");
  expect_error("vekf.newformat(string.rep('A', 43))", ": The format specification " + std::string(43, 'A') + ". is not valid.");
}

TEST_F(vekf_test, InformatsReadNumbersDatesAndTexts) {
  const row rows[] = {
      {"return vekf.newinformat('DATE9.')('01JAN1960')", "0"},
      {"return vekf.newinformat('DATE.')('31DEC1959')", "-1"},
      {"return vekf.newinformat('YYMMDD10.')('1960-01-02')", "1"},
      {"return vekf.newinformat('DATETIME.')('01JAN1960:00:01:00.5')", "60.5"},
      {"return vekf.newinformat('ANYDTDTM.')('1960-01-02T00:00:01')", "86401"},
      {"return vekf.newinformat('TIME.')('1:02:03')", "3723"},
      /* Without a width the whole text is read (COMMA's default width is 1). */
      {"return vekf.newinformat('COMMA.')('1,234.5')", "1234.5"},
      {"return vekf.newinformat('3.')('12345')", "123"},
      {"return vekf.newinformat('8.2')('1234')", "12.34"},
      {"return vekf.newinformat('COMMA.')('12345', 2)", "12"},
      {"return vekf.newinformat('')(' 42 ')", "42"},
      {"return vekf.newinformat(' ')(7)", "7"},
      /* Character informats give texts without blanks around them. */
      {"return vekf.newinformat('$UPCASE.')('  abc')", "\"ABC\""},
      {"return vekf.newinformat('$3.')('abcdef')", "\"abc\""},
      {"return vekf.newinformat('$CHAR.')('ab')", "\"ab\""},
      /* Wider than the informat's own buffer. */
      {"return #vekf.newinformat('$300.')(string.rep('x', 300))", "300"},
      {"return #vekf.newinformat('$.')(string.rep('y', 250))", "250"},
      /* Data the informat cannot read: the missing value. */
      {"local v = vekf.newinformat('DATE9.')('garbage') return v ~= v", "true"},
      {"local v = vekf.newinformat('8.')('.') return v ~= v", "true"},
  };
  expect_rows(rows);
  expect_error("vekf.newinformat('DATE9.')({})", "bad argument #1 to '?' (string expected, got table)");
}

TEST_F(vekf_test, FunctionsCheckTheirArguments) {
  const row rows[] = {
      {"return vekf.newfunction('abs')(-3)", "3"},
      {"return vekf.newfunction('ABS')('5')", "5"},
      {"local v = vekf.newfunction('abs')(nil) return v ~= v", "true"},
      {"return vekf.newfunction('max')(1, 9, 3, 4, 5, 6, 7, 8, 2, 0)", "9"},
      {"return vekf.newfunction('sum')(1, nil, 2)", "3"},
      {"return vekf.newfunction('mod')(7, 3)", "1"},
      {"return vekf.newfunction('round')(2.567, 0.01)", "2.57"},
      {"return vekf.newfunction('sumprod')(1, 2, 3, 4)", "14"},
      {"return vekf.newfunction('upcase')('abc')", "\"ABC\""},
      {"return vekf.newfunction('substr')('hello', 2, 3)", "\"ell\""},
      {"return vekf.newfunction('substr')('hello', 2)", "\"ello\""},
      /* nil is an empty text where the function says so. */
      {"return vekf.newfunction('concat')('a', nil, 'b')", "\"ab\""},
      /* Every kind gets bit 4 where the function says so (JOIN checks it). */
      {"return vekf.newfunction('join')('-', 'a', 'b')", "\"a-b\""},
      {"return vekf.newfunction('translate')('a.b', '_', '.')", "\"a_b\""},
      /* The first argument's value, or its text, in place of the block. */
      {"return vekf.newfunction('sqrt')(16)", "4"},
      {"return vekf.newfunction('length')('abc  ')", "3"},
      {"return vekf.newfunction('firstdigit')('ab1')", "3"},
      {"return vekf.newfunction('firstdigit')(nil)", "0"},
  };
  expect_rows(rows);

  expect_error("vekf.newfunction('max')(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)",
               ": more than 10 arguments specified (got 11)");
  /* More than 10 is refused before the count range: MOD takes 2. */
  expect_error("vekf.newfunction('mod')(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)",
               ": more than 10 arguments specified (got 11)");
  expect_error("vekf.newfunction('mod')(1)", ": wrong number of arguments (expected 2, got 1)");
  expect_error("vekf.newfunction('substr')('x')", ": wrong number of arguments (expected 2 to 3, got 1)");
  expect_error("vekf.newfunction('max')()", ": wrong number of arguments (expected 1 to 32767, got 0)");
  expect_error("vekf.newfunction('sumprod')(1, 2, 3)",
               "bad argument #3 to '?' (function must have an even number of arguments)");
  expect_error("vekf.newfunction('translate')('a', 'b', 'c', 'd')",
               "bad argument #4 to '?' (function must have an odd number of arguments)");
  expect_error("vekf.newfunction('abs')('x')", "bad argument #1 to '?' (expecting number)");
  expect_error("vekf.newfunction('abs')({})", "bad argument #1 to '?' (expecting number)");
  expect_error("vekf.newfunction('upcase')(5)", "bad argument #1 to '?' (expecting string)");
  expect_error("vekf.newfunction('upcase')(nil)", "bad argument #1 to '?' (expecting string)");
  expect_error("vekf.newfunction('substr')('x', 'y')", "bad argument #2 to '?' (expecting number)");
  expect_error("vekf.newfunction('upcase')(string.rep('x', 65536))",
               "bad argument #1 to '?' (string longer than 65535 bytes)");
}

TEST_F(vekf_test, FunctionLookupRefusalsAndWarnings) {
  expect_error("vekf.newfunction('nope')", ": The function nope was not found.");
  expect_error("vekf.newfunction('sleep')", ": The function sleep cannot be called from a script.");
  expect_error("vekf.newfunction()", "bad argument #1 to 'newfunction' (string expected, got no value)");

  /* A warning of the function is written to the log; the result returns. */
  size_t mark = log_mark();
  EXPECT_EQ(eval("local v = vekf.newfunction('sqrt')(-1) return v ~= v"), "true");
  std::vector<std::string> lines = lines_since(mark);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "WARNING: An argument of the function SQRT is not valid; the result is missing or empty.");
}

}  // namespace
}  // namespace vektest
