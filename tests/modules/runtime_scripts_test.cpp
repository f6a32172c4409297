// The Lua runtime as scripts see it through the built vekrun module: each
// script of tests/scripts/runtime runs with `vekhost run`, and its log is
// what the runtime's changes make of it.
#include <string>

#include "tests/modules/module_fixture.h"

namespace {

using namespace std::string_literals;

struct Case {
  const char *script;
  std::string log;
};

const Case cases[] = {
    {"print",
     "a 1\n"
     "nil true\n"
     "\n"
     "\tx y\n"
     "\nx\n"
     "a\0b\n"
     "lua_debug> after the prompt\n"s},
    {"libraries",
     "nil nil\n"
     "false attempt to index global 'io' (a nil value)\n"
     "nil cannot open x.lua: error\n"
     "false cannot read stdin: error\n"
     ".\\?.lua;!\\lua\\?.lua;!\\lua\\?\\init.lua;!\\?.lua;!\\?\\init.lua\n"
     ".\\?.dll;!\\?.dll;!\\loadall.dll\n"
     "true\n"
     "nil dynamic libraries not enabled; check your Lua installation absent\n"
     "function function nil\n"},
    {"random",
     "2 10 4 3 10\n"
     "false bad argument #1 to '?' (interval is empty)\n"
     "false bad argument #2 to '?' (interval is empty)\n"
     "false wrong number of arguments\n"
     "0 1 1\n"},
    {"numbers",
     "0.33333333333333 0.1 9.007199254741e+15 5 -0.5\n"
     "16 12 100 nil\n"
     " 3.14|7  |ff|a|B|0.1\n"
     "true\n"
     "false true ABC abc\n"},
};

bool vekhost_runs_scripts() {
  static const bool runs = vektest::run_vekhost({"run", "--help"}).exit_status == 0;
  return runs;
}

TEST(RuntimeScripts, LogWhatTheRuntimeMakesOfThem) {
  if (!vekhost_runs_scripts()) GTEST_SKIP() << "vekhost has no run command yet";
  for (const Case &c : cases) {
    const std::string path =
        std::string(VEK_TEST_SOURCE_DIR) + "/tests/scripts/runtime/" + c.script + ".lua";
    const vektest::run_result r = vektest::run_vekhost({"run", path});
    EXPECT_EQ(r.exit_status, 0) << c.script << "\n" << r.err;
    EXPECT_EQ(r.out, c.log) << c.script;
  }
}

// A new script object starts the generator afresh: two runs draw the same.
TEST(RuntimeScripts, EachRunDrawsTheSameSequence) {
  if (!vekhost_runs_scripts()) GTEST_SKIP() << "vekhost has no run command yet";
  const std::string path = std::string(VEK_TEST_SOURCE_DIR) + "/tests/scripts/runtime/random.lua";
  EXPECT_EQ(vektest::run_vekhost({"run", path}).out, vektest::run_vekhost({"run", path}).out);
}

}  // namespace
