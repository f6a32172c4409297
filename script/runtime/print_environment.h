/*
 * The print environment of a Lua state: the environment handle that the
 * script object keeps in the registry under "vek.lua.reb".  The runtime's
 * log writer and formatter write through it.
 */
#ifndef VEK_SCRIPT_RUNTIME_PRINT_ENVIRONMENT_H
#define VEK_SCRIPT_RUNTIME_PRINT_ENVIRONMENT_H

#include "lua.h"
#include "script/script_keys.h"

namespace vek {

/*
 * Registry, under the address of this marker: the key "vek.lua.reb" as a
 * string, so that a lookup of the environment, which every formatted item
 * and every piece of printed text makes, hashes no name.
 */
inline char environment_key_marker;

/* The environment, or null (the session default) when the key is unset.
 * Looked up as lua_getfield would; the first lookup in a state keeps the
 * key, which may raise a memory error as lua_getfield may. */
inline void *print_environment(lua_State *L) {
  lua_pushlightuserdata(L, &environment_key_marker);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_type(L, -1) != LUA_TSTRING) {
    lua_pop(L, 1);
    lua_pushstring(L, registry_environment_key);
    if (lua_checkstack(L, 2)) {
      lua_pushlightuserdata(L, &environment_key_marker);
      lua_pushvalue(L, -2);
      lua_rawset(L, LUA_REGISTRYINDEX);
    }
  }
  lua_gettable(L, LUA_REGISTRYINDEX);
  void *environment = lua_touserdata(L, -1);
  lua_pop(L, 1);
  return environment;
}

}  // namespace vek

#endif
