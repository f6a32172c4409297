/*
 * vekxp in a script of the real vekrun module: formatted log lines and
 * texts with mixed arguments, catalogued messages of catalogue 926, the
 * limit of 10 arguments, and every refusal: the library's own and the
 * matching of a format's conversions against the arguments passed.
 */
#include <string>
#include <vector>

#include "tests/modules/script_eval_fixture.h"

namespace vektest {
namespace {

using lines = std::vector<std::string>;

// Splits what a script causes into its result, the log lines and the catalogued messages, so that
// a test can also check what was not written.
class vekxp_test : public script_eval_test {
 protected:
  struct outcome {
    std::string result;
    lines log;           /* every line written */
    lines messages;      /* catalogue 926 records: "number: inserts" */
  };
  outcome run_code(const std::string &code) {
    // The mark must be taken before eval; both lists then hold only what this code wrote. A
    // catalogued message appears in both, as a record in messages and as a line in log.
    size_t mark = log_mark();
    outcome o;
    o.result = eval(code);
    o.log = lines_since(mark);
    o.messages = messages_926_since(mark);
    return o;
  }
  /* A call that the library refuses: one message, nothing else, nil. */
  void expect_refused(const std::string &code, const std::string &message) {
    // The added return makes the nil visible; without it the result would be an empty text.
    outcome o = run_code("return " + code);
    EXPECT_EQ(o.result, "nil") << code;
    EXPECT_EQ(o.messages, lines{message}) << code;
    // The single line is the message itself, so no formatted text was written beside it.
    EXPECT_EQ(o.log.size(), 1u) << code;
  }
};

TEST_F(vekxp_test, LogfWritesALineFromMixedArguments) {
  struct row {
    const char *code;
    const char *line;
  };
  // Numbers lose their fraction towards zero (-3.9 gives -3) and stop at the largest int (1e20
  // gives 2147483647). A star before s is the count of bytes to take, so 3 turns abcdef into abc,
  // but before d it is a width. The unknown %q is copied and uses up no argument, which leaves 'a'
  // for the %s.
  const row rows[] = {
      {"vekxp.logf('%d items', 3.9)", "3 items"},
      {"vekxp.logf('%d', -3.9)", "-3"},
      {"vekxp.logf('%s and %s, %s', 'a', true, nil)", "a and true, nil"},
      {"vekxp.logf('%s', '123')", "123"},
      {"vekxp.logf('%5d|%-4s|%x|%c', 42, 'ab', 255, 65)", "   42|ab  |ff|A"},
      {"vekxp.logf('%*s|%.2s', 3, 'abcdef', 'xyz')", "abc|xy"},
      {"vekxp.logf('%-*d|', 5, 7)", "7    |"},
      {"vekxp.logf('%ld %5lld', -1, -2)", "-1    -2"},
      {"vekxp.logf('%d', 1e20)", "2147483647"},
      {"vekxp.logf('100%% %s', 'done')", "100% done"},
      {"vekxp.logf('%2zlevel %s', 'two')", "level two"},
      {"vekxp.logf('%q %s', 'a')", "%q a"},
      {"vekxp.logf('%5lld', 1)", "    1"},
      {"vekxp.logf('%s @d', 'x')", "x @d"},
      {"vekxp.logf('no conversions', 1, 2)", "no conversions"},
      {"vekxp.logf('%s', setmetatable({}, {__tostring = function() return 'shown' end}))", "shown"},
  };
  for (const row &r : rows) {
    outcome o = run_code("return " + std::string(r.code));
    EXPECT_EQ(o.result, "nil") << r.code;
    // Comparing the whole list also proves that no message was written along with the line.
    EXPECT_EQ(o.log, lines{r.line}) << r.code;
  }
}

TEST_F(vekxp_test, GetfReturnsTheTextOrNil) {
  // An empty result is returned as nil, not as an empty text.
  const struct {
    const char *code;
    const char *expected;
  } rows[] = {
      {"return vekxp.getf('%03d-%s', 7, 'x')", "\"007-x\""},
      {"return vekxp.getf('%s=%d', 'n', 2.5)", "\"n=2\""},
      {"return vekxp.getf('')", "nil"},
      {"return vekxp.getf('%s', '')", "nil"},
      /* The text is cut at 255 bytes. */
      {"return #vekxp.getf('%s%s', string.rep('a', 200), string.rep('b', 200))", "255"},
      {"return #vekxp.getf(string.rep('c', 256))", "255"},
      {"return vekxp.getf('%*s', 2, 'abcdef')", "\"ab\""},
      {"return vekxp.getf('%*s', 3, nil)", "\"nil\""},
  };
  for (const auto &r : rows) EXPECT_EQ(eval(r.code), r.expected) << r.code;
}

TEST_F(vekxp_test, MoreThanTenArgumentsUseTheFirstTen) {
  // The format counts as an argument: of the twelve passed here, the first ten are the format and
  // the values 1 to 9. Message 4 is only a warning, so the call goes on and its text is the second
  // log line.
  outcome o = run_code("vekxp.logf('%d %d %d %d %d %d %d %d %d', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)");
  EXPECT_EQ(o.messages, lines{"4: 10"});
  ASSERT_EQ(o.log.size(), 2u);
  EXPECT_EQ(o.log[1], "1 2 3 4 5 6 7 8 9");
  /* The eleventh is not passed: a format that wants it has no argument. */
  o = run_code("return vekxp.getf('%d %d %d %d %d %d %d %d %d %d', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)");
  EXPECT_EQ(o.result, "nil");
  // The extra parentheses keep the comma between the braces from splitting the macro's arguments.
  EXPECT_EQ(o.messages, (lines{"4: 10", "10: %d"}));

  // The nil and the message number count too, which leaves room for the eight inserts a to h; i is
  // dropped.
  o = run_code("vekxp.logfmsg(nil, 1, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i')");
  EXPECT_EQ(o.messages, (lines{"4: 10", "1: a|b|c|d|e|f|g|h"}));
}

// A message without inserts is recorded as its number and a colon. Some refusals hang on one
// character: '%5lld' and '%s @d' are accepted in the tests above, '%lld' and '%s@d' are not.
TEST_F(vekxp_test, TheLibrarysOwnRefusals) {
  expect_refused("vekxp.logf(5)", "6:");
  expect_refused("vekxp.logf()", "6:");
  expect_refused("vekxp.getf({})", "6:");
  expect_refused("vekxp.logf('%lld', 1)", "9:");
  expect_refused("vekxp.getf('x %ll')", "9:");
  expect_refused("vekxp.logf('%s@d', 'x')", "5:");
  expect_refused("vekxp.logf('%5@s', 'x')", "5:");
  expect_refused("vekxp.logfmsg(580, 12)", "7:");
  expect_refused("vekxp.getfmsg(1, 1)", "7:");
  expect_refused("vekxp.logfmsg()", "8:");
  expect_refused("vekxp.logfmsg('x', 1)", "8:");
  /* Without a message number there is nothing to write. */
  expect_refused("vekxp.logfmsg(nil)", "14:");
  expect_refused("vekxp.getfmsg(nil, 'one')", "14:");
}

// Positions in the messages count the format as argument 1, so the first value is argument 2.
// Message 11 lists the conversion, the type it takes, the position and the type found. Texts are
// not converted: '2' is refused for %5.2x although it is a digit.
TEST_F(vekxp_test, ConversionsAreMatchedAgainstTheirArguments) {
  expect_refused("vekxp.logf('%d')", "10: %d");
  expect_refused("vekxp.logf('%s and %s', 'a')", "10: %s");
  // A star needs an argument of its own: 3 is taken as the count, and nothing is left for the
  // text.
  expect_refused("vekxp.logf('%*s', 3)", "10: %*s");
  expect_refused("vekxp.logf('%s', 5)", "11: %s|a text|2|a number");
  expect_refused("vekxp.logf('%d', 'x')", "11: %d|a number|2|a text");
  expect_refused("vekxp.getf('%d %5.2x', 1, '2')", "11: %5.2x|a number|3|a text");
  expect_refused("vekxp.logf('%*d', 'x', 1)", "11: %*d|a number|2|a text");
  expect_refused("vekxp.logf('%*s', 'x', 'y')", "11: %*s|a number|2|a text");
  expect_refused("vekxp.logf('%n', 1)", "12: %n");
  expect_refused("vekxp.logf('%p', 'x')", "12: %p");
  expect_refused("vekxp.logf('%f', 1.5)", "12: %f");
  expect_refused("vekxp.getf('%10.3e', 1)", "12: %10.3e");
  /* A counted text never reads beyond its text. */
  expect_refused("vekxp.logf('%*s', 10, 'abc')", "13: 10|%*s|3");
  // nil is formatted as the three bytes of "nil", so a count of 4 is too long, while the 3 in the
  // getf test is accepted.
  expect_refused("vekxp.logf('%*s', 4, nil)", "13: 4|%*s|3");
}

TEST_F(vekxp_test, CataloguedMessagesOfCatalogue926) {
  outcome o = run_code("return vekxp.logfmsg(nil, 1, 'hello')");
  EXPECT_EQ(o.result, "nil");
  EXPECT_EQ(o.messages, lines{"1: hello"});
  EXPECT_EQ(o.log, lines{"NOTE: hello"});

  // The number 2.7 goes into the text as 2, cut like a %d argument.
  o = run_code("vekxp.logfmsg(nil, 11, '%d', 'a number', 2.7, 'a text')");
  EXPECT_EQ(o.log, lines{"ERROR: The conversion %d of the format takes a number, but argument 2 is a text."});

  EXPECT_EQ(eval("return vekxp.getfmsg(nil, 3, 'bad')"), "\"ERROR: bad\"");
  EXPECT_EQ(eval("return vekxp.getfmsg(nil, 2, true)"), "\"WARNING: true\"");
  EXPECT_EQ(eval("return vekxp.getfmsg(nil, 9999)"), "nil");
  // The 255 bytes include the leading severity word, so fewer than 255 of the 400 letters remain.
  EXPECT_EQ(eval("return #vekxp.getfmsg(nil, 1, string.rep('x', 400))"), "255");
}

}  // namespace
}  // namespace vektest
