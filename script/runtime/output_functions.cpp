/*
 * print and debug.debug: the library functions that write to the log.
 */
#include <cstddef>

#include "lauxlib.h"
#include "script/runtime/log_fputs.h"
#include "script/runtime/replaced_functions.h"

namespace vek {

/* Each value through the global tostring; a TAB piece before every value
 * but the first, the value's text written whole, and a new-line piece at
 * the end. */
int base_print(lua_State *L) {
  const int count = lua_gettop(L);
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= count; ++i) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    size_t length = 0;
    const char *text = lua_tolstring(L, -1, &length);
    if (text == nullptr) {
      return luaL_error(L, LUA_QL("tostring") " must return a string to " LUA_QL("print"));
    }
    if (i > 1) log_fputs(L, "\t");
    log_put_value(L, text, length);
    lua_pop(L, 1);
  }
  log_fputs(L, "\n");
  return 0;
}

/* There is no console to read commands from: the prompt is written and
 * the line stays open for whatever is written next. */
int debug_debug(lua_State *L) {
  log_fputs(L, "lua_debug> ");
  return 0;
}

}  // namespace vek
