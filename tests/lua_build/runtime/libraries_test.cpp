// The libraries every script state has, the package library's fixed
// settings and loaders, and loading from files, which never opens one.
#include <cstdlib>
#include <string>

#include "lauxlib.h"
#include "tests/lua_build/runtime/lua_runtime_fixture.h"

namespace {

using vektest::LuaRuntime;

struct Case {
  const char *chunk;
  const char *expected;
};

class Libraries : public LuaRuntime {
 protected:
  void expect(std::initializer_list<Case> cases) {
    for (const Case &c : cases) EXPECT_EQ(run(c.chunk), c.expected) << c.chunk;
  }
};

TEST_F(Libraries, OpensTheStockSetWithoutIoAndOs) {
  expect({
      {"return type(_G), type(package), type(table), type(string), type(math), type(debug)",
       "table|table|table|table|table|table"},
      {"return type(coroutine), type(require), type(module)", "table|function|function"},
      {"return io, os", "nil|nil"},
      {"io.write('x')", "error: test:1: attempt to index global 'io' (a nil value)"},
      {"return os.time()", "error: test:1: attempt to index global 'os' (a nil value)"},
      {"return package.loaded.io, package.loaded.os", "nil|nil"},
  });
}

TEST_F(Libraries, LoadfileAndDofileOpenNoFile) {
  expect({
      {"return loadfile('x.lua')", "nil|cannot open x.lua: error"},
      {"return loadfile()", "nil|cannot read stdin: error"},
      {"dofile('util.lua')", "error: cannot open util.lua: error"},
      {"dofile()", "error: cannot read stdin: error"},
  });
}

TEST_F(Libraries, LoadfileLeavesOnlyItsMessage) {
  lua_pushstring(L, "below");
  EXPECT_EQ(luaL_loadfile(L, "a.lua"), LUA_ERRFILE);
  EXPECT_STREQ(lua_tostring(L, -1), "cannot open a.lua: error");
  EXPECT_EQ(luaL_loadfile(L, nullptr), LUA_ERRFILE);
  EXPECT_STREQ(lua_tostring(L, -1), "cannot read stdin: error");
  EXPECT_EQ(lua_gettop(L), 3);
  EXPECT_STREQ(lua_tostring(L, 1), "below");
  lua_settop(L, 0);
}

TEST_F(Libraries, PackageSettingsAreFixed) {
  expect({
      {"return package.path",
       ".\\?.lua;!\\lua\\?.lua;!\\lua\\?\\init.lua;!\\?.lua;!\\?\\init.lua"},
      {"return package.cpath", ".\\?.dll;!\\?.dll;!\\loadall.dll"},
      {"return package.config", "\\\n;\n?\n!\n-"},
      {"return #package.loaders, type(package.loaders[1])", "4|function"},
      {"return package.loadlib('x.dll', 'luaopen_x')",
       "nil|dynamic libraries not enabled; check your Lua installation|absent"},
  });
}

// The environment variables a stock package library reads change nothing.
struct PathVariablesSet {
  PathVariablesSet() {
    setenv("LUA_PATH", "env.lua", 1);
    setenv("LUA_CPATH", "env.so", 1);
  }
  ~PathVariablesSet() {
    unsetenv("LUA_PATH");
    unsetenv("LUA_CPATH");
  }
};

class PackageUnderPathVariables : public PathVariablesSet, public LuaRuntime {};

TEST_F(PackageUnderPathVariables, ConsultsNoEnvironmentVariable) {
  EXPECT_EQ(run("return package.path, package.cpath"),
            ".\\?.lua;!\\lua\\?.lua;!\\lua\\?\\init.lua;!\\?.lua;!\\?\\init.lua|"
            ".\\?.dll;!\\?.dll;!\\loadall.dll");
}

TEST_F(Libraries, LoadersListTheFilesTheyWouldTry) {
  expect({
      {"return package.loaders[2]('a.b')",
       "\n\tno file '.\\a\\b.lua'\n\tno file '!\\lua\\a\\b.lua'\n\tno file "
       "'!\\lua\\a\\b\\init.lua'\n\tno file '!\\a\\b.lua'\n\tno file '!\\a\\b\\init.lua'"},
      {"return package.loaders[3]('a.b')",
       "\n\tno file '.\\a\\b.dll'\n\tno file '!\\a\\b.dll'\n\tno file '!\\loadall.dll'"},
      {"return package.loaders[4]('a.b')",
       "\n\tno file '.\\a.dll'\n\tno file '!\\a.dll'\n\tno file '!\\loadall.dll'"},
      {"return select('#', package.loaders[4]('a'))", "0"},
      // Empty templates are skipped; the mark is replaced wherever it is.
      {"package.path = ';;x?y;?;' return package.loaders[2]('m')",
       "\n\tno file 'xmy'\n\tno file 'm'"},
      {"package.path = '' return package.loaders[2]('m')", ""},
      {"package.path = {} return package.loaders[2]('m')",
       "error: test:1: 'package.path' must be a string"},
      {"package.cpath = nil return package.loaders[4]('m.n')",
       "error: test:1: 'package.cpath' must be a string"},
  });
}

TEST_F(Libraries, RequireReportsEveryLoader) {
  const std::string message = run("require 'a.b'");
  EXPECT_EQ(message.rfind("error: test:1: module 'a.b' not found:\n\tno field package.preload['a.b']"
                          "\n\tno file '.\\a\\b.lua'",
                          0),
            0u)
      << message;
  EXPECT_NE(message.find("\n\tno file '!\\a\\b.dll'"), std::string::npos) << message;
  EXPECT_NE(message.find("\n\tno file '!\\a.dll'"), std::string::npos) << message;
  EXPECT_EQ(run("package.preload.m = function(name) return 'M:' .. name end return require 'm'"),
            "M:m");
}

}  // namespace
