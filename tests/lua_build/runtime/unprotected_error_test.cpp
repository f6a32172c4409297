// An error that no protected call catches ends the host task through
// host_abort (4, 1012), after the state's panic function if it has one.
// Each case runs in a child process whose host_abort reports its
// arguments and ends the child.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "lauxlib.h"
#include "tests/lua_build/runtime/lua_runtime_fixture.h"

namespace {

using vektest::LuaRuntime;
using vektest::service_probe;

constexpr int aborted_status = 3;

[[noreturn]] void report_abort(int32_t code, int32_t detail) {
  std::fprintf(stderr, "host_abort %d %d\n", code, detail);
  std::fflush(stderr);
  _exit(aborted_status);
}

int report_panic(lua_State *L) {
  std::fprintf(stderr, "panic: %s\n", lua_tostring(L, -1));
  return 0;
}

class UnprotectedError : public LuaRuntime {
 protected:
  // Runs the chunk with no protected call around it; returns only when
  // the chunk raises nothing.
  void run_unprotected(const char *chunk) {
    service_probe abort_probe(session(), "host_abort", reinterpret_cast<void *>(&report_abort));
    if (luaL_loadstring(L, chunk) != 0) std::_Exit(1);
    lua_call(L, 0, 0);
    std::fprintf(stderr, "returned\n");
    std::_Exit(0);
  }
};

TEST_F(UnprotectedError, EndsTheHostTask) {
  const char *chunks[] = {
      "error('boom')",
      "local t = nil; return t.x",
      // Stack overflows: of Lua calls, and of C calls.
      "local function f() return 1 + f() end f()",
      "local function f() string.gsub('a', '.', f) end f()",
      "error(setmetatable({}, {}))",
  };
  for (const char *chunk : chunks) {
    EXPECT_EXIT(run_unprotected(chunk), ::testing::ExitedWithCode(aborted_status),
                "^host_abort 4 1012\n$")
        << chunk;
  }
  EXPECT_EXIT(run_unprotected("return 1"), ::testing::ExitedWithCode(0), "returned");
}

TEST_F(UnprotectedError, CallsThePanicFunctionFirst) {
  lua_atpanic(L, report_panic);
  EXPECT_EXIT(run_unprotected("error('boom', 0)"), ::testing::ExitedWithCode(aborted_status),
              "^panic: boom\nhost_abort 4 1012\n$");
}

// With the stand-in's own host_abort: the task ends, and the log says so.
TEST_F(UnprotectedError, TheStandInEndsItsTask) {
  VEKTEST_REQUIRE_SERVICES("host_abort");
  auto unprotected_error = [this] {
    session().log().set_sink(stderr);
    luaL_loadstring(L, "error('boom')");
    lua_call(L, 0, 0);
    std::_Exit(0);
  };
  EXPECT_EXIT(unprotected_error(), ::testing::ExitedWithCode(1),
              "The task was ended \\(code 4, detail 1012\\)");
}

}  // namespace
