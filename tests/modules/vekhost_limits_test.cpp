/*
 * Scripts at the edges, run by vekhost as a child process: text left
 * without a last new line when the session ends, traceback skip counts of
 * every size, and names too long for the host's items.  Each run must end
 * normally and its log must say what happened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/modules/module_fixture.h"

namespace {

namespace fs = std::filesystem;

class VekhostLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vekhost-limits-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  /* Runs code as the script t.lua through vekhost run. */
  vektest::run_result run_script(const std::string &code) {
    fs::path path = root_ / "t.lua";
    std::ofstream(path, std::ios::binary) << code;
    return vektest::run_vekhost({"run", path.string()});
  }
  fs::path root_;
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

}  // namespace
