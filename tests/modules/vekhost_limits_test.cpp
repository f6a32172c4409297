/*
 * Scripts at the edges, run by vekhost as a child process: text left
 * without a last new line when the session ends, traceback skip counts of
 * every size, and names too long for the host's items.  Each run must end
 * normally and its log must say what happened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/modules/module_fixture.h"

namespace {

class VekhostLimits : public ::testing::Test {
 protected:
  /* Runs code as the script t.lua through vekhost run. */
  vektest::run_result run_script(const std::string &code) {
    return vektest::run_vekhost({"run", folder_.write("t.lua", code).string()});
  }
  vektest::temp_folder folder_{"vekhost-limits"};
};

TEST_F(VekhostLimits, TextWithoutALastNewLineIsWrittenWhenTheSessionEnds) {
  struct Case {
    const char *script;
    const char *out;
  };
  const Case cases[] = {
      {"debug.debug()", "lua_debug> \n"},
      {"print('first') debug.debug()", "first\nlua_debug> \n"},
      /* print stopped by an error after its first value */
      {"pcall(print, 'partial', setmetatable({}, {__tostring = error}))", "partial\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    vektest::run_result r = run_script(c.script);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

TEST_F(VekhostLimits, TracebackSkipsAreClampedAndASkipPastTheStackIsEmpty) {
  /* Per skip: whether the traceback is empty, and whether its first frame
   * is vekz.traceback's own. */
  vektest::run_result r = run_script(
      "local function row(skip)\n"
      "  local t = vekz.traceback(skip)\n"
      "  local own = t:match('^[^\\n]*'):find('vekz_traceback', 1, true) ~= nil\n"
      "  print(skip, #t == 0 and 'empty' or 'frames', own and 'own' or 'outer')\n"
      "end\n"
      "for _, skip in ipairs{-5, -2147483649, 0, 1, 1000000, 2147483645, 2147483646,\n"
      "                      2147483647, 2^31, 2^32 + 1, 1e300} do row(skip) end\n"
      "print(#vekz.traceback(-1) == #vekz.traceback(0))\n"
      "print(#vekz.traceback(0, 2^32 + 1) == #vekz.traceback(0, 0))\n");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out,
            "-5 frames own\n"           /* a negative skip skips nothing */
            "-2147483649 frames own\n"
            "0 frames own\n"
            "1 frames outer\n"          /* one frame further out */
            "1000000 empty outer\n"     /* past the stack, however far */
            "2147483645 empty outer\n"
            "2147483646 empty outer\n"
            "2147483647 empty outer\n"
            "2147483648 empty outer\n"
            "4294967297 empty outer\n"  /* not wrapped round to 1 */
            "1e+300 empty outer\n"
            "true\n"
            "true\n");                  /* a limit past 32 bits: no limit */
}

TEST_F(VekhostLimits, AWordOrAScriptNameTooLongSaysSo) {
  const std::string word_at_limit(65535, 'w');
  const std::string word_past(70000, 'w');
  struct Case {
    const char *what;
    std::vector<std::string> args;
    int exit_status;
    std::string out;
  };
  const Case cases[] = {
      {"explorer word that fits an item", {"explorer", "open " + word_at_limit}, 0,
       "[open]\n[" + word_at_limit + "]\n"},
      {"explorer word past an item", {"explorer", "open a " + word_past}, 1,
       "ERROR: Word 3 of the command is too long: it has 70000 bytes, and at most 65535 fit.\n"},
      {"quoted explorer word past an item", {"explorer", "open '" + word_past + "' x"}, 1,
       "ERROR: Word 2 of the command is too long: it has 70000 bytes, and at most 65535 fit.\n"},
      {"script name of 65535 bytes", {"run", std::string(65535, 's')}, 1,
       "ERROR: The script name is too long: it has 65535 bytes, and at most 65534 fit.\n"},
      {"script name past an item", {"run", std::string(65536, 's')}, 1,
       "ERROR: The script name is too long: it has 65536 bytes, and at most 65534 fit.\n"},
      {"run option value past an item", {"run", "x", "title=" + std::string(65536, 't')}, 1,
       "ERROR: The value of the run option title is too long: it has 65536 bytes, and at most "
       "65535 fit.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    vektest::run_result r = vektest::run_vekhost(c.args);
    EXPECT_EQ(r.exit_status, c.exit_status) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

}  // namespace
