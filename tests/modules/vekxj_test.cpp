/*
 * vekxj in a script of the real vekrun module: macro variables set and
 * read as numbers, texts and missing values, shared with the host's macro
 * symbol table, the messages for bad names and refused values, and the
 * table's lock left free after every call.
 */
#include <string>

#include "hostkernel/macros.h"
#include "tests/modules/script_eval_fixture.h"

namespace vektest {
namespace {

// Scripts run through the base fixture's eval; this class adds only the host's view of the same
// macro table.
class vekxj_test : public script_eval_test {
 protected:
  // Returns a reference to the session's table, not a copy, so a test sees at once what a script
  // has just set, and a script sees what the test sets.
  hk::macro_table &macros() { return hk::macro_table::session_table(); }
};

TEST_F(vekxj_test, ValuesComeBackAsNumbersTextsOrNil) {
  struct row {
    const char *code;
    const char *expected;
  };
  // The rows run in order against one table and build on each other: get('n') finds the 42 of the
  // row before it, and get('m') needs the set without a value. Keep such pairs together.
  const row rows[] = {
      {"return vekxj.set('n', 42)", "42"},
      {"return vekxj.get('n')", "42"},
      {"return vekxj.set('half', -0.5), vekxj.get('half')", "-0.5 -0.5"},
      {"return vekxj.set('t', 'abc'), vekxj.get('t')", "\"abc\" \"abc\""},
      {"return vekxj.set('spaced', ' a b '), vekxj.get('spaced')", "\" a b \" \" a b \""},
      {"return vekxj.set('digits', '12'), vekxj.get('digits')", "\"12\" 12"},
      {"return vekxj.set('empty', ''), vekxj.get('empty')", "\"\" \"\""},
      /* Without a value: the missing value, which reads as nil. */
      {"return vekxj.set('m')", "\"m\""},
      {"return vekxj.get('m')", "nil"},
      {"return vekxj.set('m2', nil), vekxj.get('m2')", "nil nil"},
      {"return vekxj.set('yes', true), vekxj.get('yes')", "true 1"},
      {"return vekxj.set('no', false), vekxj.get('no')", "false 0"},
      {"return vekxj.set('dot', '.'), vekxj.get('dot')", "\".\" nil"},
      /* Names do not depend on case. */
      {"vekxj.set('MixedCase', 7) return vekxj.get('MIXEDCASE')", "7"},
      /* The last argument given is the result. */
      {"return vekxj.set('x', 1, 'extra')", "\"extra\""},
  };
  // The rendering tells types apart: texts come in quotes, numbers bare. So "12" in quotes
  // followed by a bare 12 means that set handed back the text it was given, while get turned the
  // stored digits into a number.
  for (const row &r : rows) EXPECT_EQ(eval(r.code), r.expected) << r.code;
}

TEST_F(vekxj_test, TheScriptAndTheHostShareTheTable) {
  // A script without a return evaluates to an empty text, while a raised error would show up as
  // its message, so this also proves that both calls went through.
  ASSERT_EQ(eval("vekxj.set('from_script', 'hello') vekxj.set('num', 2.5)"), "");
  std::string text;
  ASSERT_EQ(macros().get_text("FROM_SCRIPT", &text), hk::macro_ok);
  EXPECT_EQ(text, "hello");
  ASSERT_EQ(macros().get_text("num", &text), hk::macro_ok);
  EXPECT_EQ(text, "2.5");
  // The missing value has two faces: the host reads it as a single dot, a script as nil.
  ASSERT_EQ(eval("vekxj.set('gone')"), "");
  ASSERT_EQ(macros().get_text("gone", &text), hk::macro_ok);
  EXPECT_EQ(text, ".");

  ASSERT_EQ(macros().set_text("HOSTVAR", "set by the host"), hk::macro_ok);
  EXPECT_EQ(eval("return vekxj.get('hostvar')"), "\"set by the host\"");

  // 70000 does not fit in 16 bits; a length cut to that size would come back as 4464.
  const std::string long_text(70000, 'x');
  ASSERT_EQ(macros().set_text("LONG", long_text), hk::macro_ok);
  EXPECT_EQ(eval("return #vekxj.get('long')"), "70000");
}

TEST_F(vekxj_test, FailuresGiveNilAndTheExactMessage) {
  // Defined in upper case and used in lower case below; the message repeats the name as the script
  // wrote it.
  ASSERT_EQ(macros().define_read_only("LOCKED", "fixed"), hk::macro_ok);
  struct row {
    const char *code;
    const char *expected;
  };
  // These failures are returned as nil and a message, not raised. The number 12 is taken as a name
  // and refused with the same message as 1bad. The last row reads the locked variable after two
  // refused sets, so it also shows that its value was left alone.
  const row rows[] = {
      {"return vekxj.get('nosuch')", "nil \"in function 'get': macro variable nosuch does not exist\""},
      {"return vekxj.get('1bad')",
       "nil \"in function 'get': bad argument #1: bad macro variable name: 1bad\""},
      {"return vekxj.get('')", "nil \"in function 'get': bad argument #1: bad macro variable name: \""},
      {"return vekxj.get(12)", "nil \"in function 'get': bad argument #1: bad macro variable name: 12\""},
      {"return vekxj.get(string.rep('a', 33))",
       "nil \"in function 'get': bad argument #1: bad macro variable name: "
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\""},
      {"return vekxj.set('bad name', 1)",
       "nil \"in function 'set: bad argument #1: bad macro variable name: bad name\""},
      {"return vekxj.set('locked', 'other')", "nil \"in function 'set': locked is read-only\""},
      {"return vekxj.set('locked')", "nil \"in function 'set': locked is read-only\""},
      {"return vekxj.get('locked')", "\"fixed\""},
  };
  for (const row &r : rows) EXPECT_EQ(eval(r.code), r.expected) << r.code;
  EXPECT_FALSE(macros().exists("bad name"));
}

// A value of the wrong type stops the script, unlike the returned failures above. Only the end of
// the text is compared, since the place of the error stands before it.
TEST_F(vekxj_test, ValuesOfOtherTypesAreRaisedAsErrors) {
  EXPECT_TRUE(ends_with(eval("vekxj.set('v', {})"),
                        ": in function 'set': bad argument #2: can't assign a table to a macro variable"));
  EXPECT_TRUE(ends_with(eval("vekxj.set('v', print)"),
                        ": in function 'set': bad argument #2: can't assign a function to a macro variable"));
  // No acceptable value is given to v here, so finding it would mean that set created the variable
  // before checking the type.
  EXPECT_FALSE(macros().exists("v"));
  EXPECT_TRUE(ends_with(eval("vekxj.get()"), "bad argument #1 to 'get' (string expected, got no value)"));
  EXPECT_TRUE(ends_with(eval("vekxj.set(nil, 1)"), "bad argument #1 to 'set' (string expected, got nil)"));
}

TEST_F(vekxj_test, TheLockIsFreeAfterEveryCall) {
  eval("vekxj.set('a', 1) vekxj.get('a') vekxj.set('t', 'x') vekxj.get('t')");
  EXPECT_FALSE(macros().held_by_caller());
  // Covers three ways to fail. The table is the critical one: a raised error leaves set at once,
  // so a lock still held at that point would never be given back.
  eval("vekxj.get('nosuch') vekxj.set('1bad', 1) pcall(vekxj.set, 'v', {})");
  EXPECT_FALSE(macros().held_by_caller());
  /* And it is a working lock: the host can take and give it back. */
  macros().lock();
  EXPECT_TRUE(macros().held_by_caller());
  EXPECT_TRUE(macros().unlock());
  // The second unlock must fail: one lock and one unlock leave nothing held, so no earlier call
  // left a hold behind.
  EXPECT_FALSE(macros().unlock());
}

}  // namespace
}  // namespace vektest
