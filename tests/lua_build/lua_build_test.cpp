// The Lua runtime as built here: the project's settings must reach both the
// runtime's own files and the code that includes lua.h, and Lua errors must
// unwind C++ frames.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "hostkernel/service.h"
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "tests/support/module_session.h"

namespace {

// What this file sees through the forced luaconf.h.
static_assert(sizeof(luaL_Buffer::buffer) == 256);
static_assert(std::is_same_v<lua_Number, double>);

class LuaBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    // Numbers become text through the host formatter.
    if (hk::find_service("host_format_text") == nullptr) {
      GTEST_SKIP() << "the stand-in does not provide host_format_text yet";
    }
    L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    open(luaopen_base, "");
    open(luaopen_package, LUA_LOADLIBNAME);
  }

  void TearDown() override {
    if (L != nullptr) lua_close(L);
  }

  void open(lua_CFunction opener, const char* name) {
    lua_pushcfunction(L, opener);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
  }

  // Runs a chunk; its results as text, joined with "|", or the error.
  std::string run(const char* chunk) {
    int top = lua_gettop(L);
    if (luaL_loadstring(L, chunk) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
      std::string error = std::string("error: ") + lua_tostring(L, -1);
      lua_settop(L, top);
      return error;
    }
    std::string results;
    for (int i = top + 1; i <= lua_gettop(L); ++i) {
      if (i > top + 1) results += '|';
      results += lua_isnil(L, i) ? "nil" : lua_tostring(L, i);
    }
    lua_settop(L, top);
    return results;
  }

  // The runtime's settings call host services: the test plays a module in
  // a stand-in session.
  vektest::module_session ms;
  lua_State* L = nullptr;
};

struct Case {
  const char* chunk;
  const char* expected;
};

TEST_F(LuaBuild, PackageAndNumberSettingsReachTheRuntime) {
  const Case cases[] = {
      {"return package.config", "\\\n;\n?\n!\n-"},
      {"return package.path",
       ".\\?.lua;!\\lua\\?.lua;!\\lua\\?\\init.lua;!\\?.lua;!\\?\\init.lua"},
      {"return package.cpath", ".\\?.dll;!\\?.dll;!\\loadall.dll"},
      {"return package.loadlib('x.dll', 'luaopen_x')",
       "nil|dynamic libraries not enabled; check your Lua installation|absent"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.chunk), c.expected) << c.chunk;
  }
  EXPECT_EQ(run("return tostring(1/3), tostring(0.1), tostring(2^53)"),
            "0.33333333333333|0.1|9.007199254741e+15");
}

TEST_F(LuaBuild, RequireSearchesWithBackslashSeparators) {
  std::string message = run("require 'a.b'");
  EXPECT_NE(message.find("no file '.\\a\\b.lua'"), std::string::npos) << message;
  EXPECT_NE(message.find("no file '!\\lua\\a\\b\\init.lua'"), std::string::npos) << message;
  EXPECT_NE(message.find("no file '!\\a\\b.dll'"), std::string::npos) << message;
}

// luaL_addlstring runs inside the runtime, so where it moves a full buffer
// to the stack shows the runtime's own LUAL_BUFFERSIZE; a runtime built
// with another size would write past this file's 256-byte array.
TEST_F(LuaBuild, AuxiliaryBufferHoldsTheConfiguredSize) {
  const std::string text(300, 'x');
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  luaL_addlstring(&buffer, text.data(), text.size());
  EXPECT_EQ(buffer.lvl, 1);
  EXPECT_EQ(buffer.p - buffer.buffer, 300 - 256);
  luaL_pushresult(&buffer);
  EXPECT_EQ(lua_tostring(L, -1), text);
  lua_pop(L, 1);
}

int destructor_runs = 0;

struct CountsDestruction {
  ~CountsDestruction() { ++destructor_runs; }
};

int raise_with_live_object(lua_State* L) {
  CountsDestruction live;
  return luaL_error(L, "raised");
}

// With setjmp/longjmp the object's destructor would be skipped.
TEST_F(LuaBuild, ErrorsUnwindCppFrames) {
  destructor_runs = 0;
  lua_pushcfunction(L, raise_with_live_object);
  ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "raised");
  EXPECT_EQ(destructor_runs, 1);
  lua_pop(L, 1);
}

}  // namespace
