// Checks the per-file settings of per_file/CMakeLists.txt: lmathlib.c's
// opener is renamed (and no luaopen_math is left), and lstrlib.c alone got
// the forced header.
#include <cstdio>
#include <string_view>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

extern "C" int probe_luaopen_math(lua_State* L);
extern "C" const char* probe_marked_file(void);
#pragma weak luaopen_math

namespace {

int failures = 0;

void check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++failures;
}

}  // namespace

int main() {
  lua_State* L = luaL_newstate();
  lua_pushcfunction(L, probe_luaopen_math);
  lua_pushstring(L, LUA_MATHLIBNAME);
  lua_call(L, 1, 0);
  check(luaL_dostring(L, "return math.floor(2.5)") == 0 && lua_tonumber(L, -1) == 2,
        "the renamed opener opens the math library");
  lua_close(L);

  lua_CFunction stock = luaopen_math;
  check(stock == nullptr, "no luaopen_math is defined");

  std::string_view marked = probe_marked_file();
  check(marked == "lstrlib.c", "the forced header reached lstrlib.c");

  return failures == 0 ? 0 : 1;
}
