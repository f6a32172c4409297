// print and debug.debug: the pieces they hand to the print environment's
// put services, and the log lines that result.
#include <cstdint>
#include <string>

#include "host/services.h"
#include "tests/lua_build/runtime/lua_runtime_fixture.h"

namespace {

using vektest::LuaRuntime;
using vektest::service_probe;

// What the put services were asked, one word per call: m<mode>, e (end of
// line), t[<text>]<new-line flag> (with a length that differs from the
// text's field length shown as /<field>).
std::string calls;
void *seen_environment;

vek::status_t record_mode(void *env, int32_t mode) {
  seen_environment = env;
  calls += "m" + std::to_string(mode) + " ";
  return 0;
}
vek::status_t record_text(void *env, const char *text, int32_t length, int32_t field,
                          int32_t new_line) {
  seen_environment = env;
  calls += "t[" + std::string(text, length) + "]" + std::to_string(new_line);
  if (field != length) calls += "/" + std::to_string(field);
  calls += " ";
  return 0;
}
vek::status_t record_endline(void *env) {
  seen_environment = env;
  calls += "e ";
  return 0;
}

class Print : public LuaRuntime {
 protected:
  Print() { calls.clear(); seen_environment = nullptr; }

  bool line_open() {
    lua_getfield(L, LUA_REGISTRYINDEX, "vek.lua.fputs_pos");
    const bool open = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return open;
  }

  service_probe mode{session(), "host_log_put_mode", reinterpret_cast<void *>(&record_mode)};
  service_probe text{session(), "host_log_put_text", reinterpret_cast<void *>(&record_text)};
  service_probe endline{session(), "host_log_put_endline",
                        reinterpret_cast<void *>(&record_endline)};
};

struct Case {
  const char *chunk;
  std::string expected;
};

TEST_F(Print, WritesEachPieceInATextRunAndEndsTheLine) {
  const Case cases[] = {
      {"print('a', 1)", "m-1 t[a]1 m0 m-1 t[ ]0 m0 m-1 t[1]0 m0 e "},
      {"print(nil, true)", "m-1 t[nil]1 m0 m-1 t[ ]0 m0 m-1 t[true]0 m0 e "},
      {"print()", "e "},
      {"print('')", "m-1 t[]1 m0 e "},
      {"print('a') print('b')", "m-1 t[a]1 m0 e m-1 t[b]1 m0 e "},
      // Values are written whole, whatever they begin with or hold; only
      // print's own separators are TAB and new-line pieces.
      {"print('\\tx', 'y')", "m-1 t[\tx]1 m0 m-1 t[ ]0 m0 m-1 t[y]0 m0 e "},
      {"print('\\nx', 'y')", "m-1 t[\nx]1 m0 m-1 t[ ]0 m0 m-1 t[y]0 m0 e "},
      {"print('a\\0b')", std::string("m-1 t[a\0b]1 m0 e ", 17)},
      {"print(setmetatable({}, {__tostring = function() return 'T' end}))",
       "m-1 t[T]1 m0 e "},
      {"debug.debug()", "m-1 t[lua_debug> ]1 m0 "},
  };
  for (const Case &c : cases) {
    calls.clear();
    EXPECT_EQ(run(c.chunk), "") << c.chunk;
    EXPECT_EQ(calls, c.expected) << c.chunk;
    run("print()");
  }
  EXPECT_EQ(seen_environment, environment());
}

TEST_F(Print, DebugPromptLeavesTheLineOpenForTheNextPrint) {
  run("debug.debug()");
  EXPECT_TRUE(line_open());
  calls.clear();
  run("print('x')");
  EXPECT_EQ(calls, "m-1 t[x]0 m0 e ");
  EXPECT_FALSE(line_open());
}

TEST_F(Print, ConvertsThroughTheGlobalTostring) {
  EXPECT_EQ(run("tostring = function(v) return '<' .. type(v) .. '>' end print(1, {})"), "");
  EXPECT_EQ(calls, "m-1 t[<number>]1 m0 m-1 t[ ]0 m0 m-1 t[<table>]0 m0 e ");
  calls.clear();
  EXPECT_EQ(run("tostring = function() return {} end print(1)"),
            "error: test:1: 'tostring' must return a string to 'print'");
  EXPECT_EQ(calls, "");
}

// Through the stand-in's own log.
class PrintLog : public LuaRuntime {};

TEST_F(PrintLog, LinesReachTheLog) {
  VEKTEST_REQUIRE_SERVICES("host_log_put_mode", "host_log_put_text", "host_log_put_endline");
  const Case cases[] = {
      {"print('a', 1)", "a 1\n"},
      {"print(nil, true)", "nil true\n"},
      // print without values ends the line: the stand-in writes an empty
      // line when none is open.
      {"print('a') print() print('b')", "a\n\nb\n"},
      {"debug.debug() print('x', 'y')", "lua_debug> x y\n"},
      {"print('\\tx')", "\tx\n"},
      {"print('a\\0b')", std::string("a\0b\n", 4)},
  };
  for (const Case &c : cases) {
    session().log().clear();
    EXPECT_EQ(run(c.chunk), "") << c.chunk;
    EXPECT_EQ(log_text(), c.expected) << c.chunk;
  }
}

}  // namespace
