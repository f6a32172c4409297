/*
 * luaL_openlibs: the libraries that every script state opens, in order,
 * each followed by this runtime's changes to it.  The io and os libraries
 * are not opened.
 */
#include "lauxlib.h"
#include "lualib.h"
#include "script/lib/vekby.h"
#include "script/lib/vekf.h"
#include "script/lib/vekhttp.h"
#include "script/lib/vekxaa.h"
#include "script/lib/vekxc.h"
#include "script/lib/vekxhl.h"
#include "script/lib/vekxj.h"
#include "script/lib/vekxx.h"
#include "script/lib/vekxp.h"
#include "script/lib/vekunzip.h"
#include "script/lib/vekz.h"
#include "script/lib/vekzip.h"
#include "script/lib/xmlparser.h"
#include "script/lib/xob.h"
#include "script/runtime/replaced_functions.h"

namespace vek {

namespace {

void replace_print(lua_State *L) { lua_register(L, "print", base_print); }

void replace_loaders(lua_State *L) {
  lua_getglobal(L, LUA_LOADLIBNAME);
  replace_package_loaders(L);
  lua_pop(L, 1);
}

void replace_random(lua_State *L) {
  lua_getglobal(L, LUA_MATHLIBNAME);
  lua_pushcfunction(L, math_random);
  lua_setfield(L, -2, "random");
  lua_pushcfunction(L, math_randomseed);
  lua_setfield(L, -2, "randomseed");
  lua_pop(L, 1);
}

void replace_debug(lua_State *L) {
  lua_getglobal(L, LUA_DBLIBNAME);
  lua_pushcfunction(L, debug_debug);
  lua_setfield(L, -2, "debug");
  lua_pop(L, 1);
}

struct library {
  const char *name;
  lua_CFunction opener;
  void (*adjust)(lua_State *L); /* this runtime's changes, or null */
};

/* Each library adds its line here, in this order, when it lands. */
constexpr library libraries[] = {
    {"", luaopen_base, replace_print},
    {LUA_LOADLIBNAME, luaopen_package, replace_loaders},
    {LUA_TABLIBNAME, luaopen_table, nullptr},
    {LUA_STRLIBNAME, luaopen_string, guard_string_patterns},
    {LUA_MATHLIBNAME, luaopen_math, replace_random},
    {LUA_DBLIBNAME, luaopen_debug, replace_debug},
    {"vekz", luaopen_vekz, nullptr},
    {"vekf", luaopen_vekf, nullptr},
    {"xob", luaopen_xob, nullptr},
    {"vekxj", luaopen_vekxj, nullptr},
    {"vekxc", luaopen_vekxc, nullptr},
    {"vekxx", luaopen_vekxx, nullptr},
    {"vekxhl", luaopen_vekxhl, nullptr},
    {"vekxaa", luaopen_vekxaa, nullptr},
    {"vekxp", luaopen_vekxp, nullptr},
    {"vekby", luaopen_vekby, nullptr},
    {"xmlparser", luaopen_xmlparser, nullptr},
    {"vekhttp", luaopen_vekhttp, nullptr},
    {"vekzip", luaopen_vekzip, nullptr},
    {"vekunzip", luaopen_vekunzip, nullptr},
};

}  // namespace

}  // namespace vek

/* Each opener is called with its library's name as the only argument. */
LUALIB_API void luaL_openlibs(lua_State *L) {
  for (const vek::library &lib : vek::libraries) {
    lua_pushcfunction(L, lib.opener);
    lua_pushstring(L, lib.name);
    lua_call(L, 1, 0);
    if (lib.adjust != nullptr) lib.adjust(L);
  }
}
