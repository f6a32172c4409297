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

/* The environment, or null (the session default) when the key is unset. */
inline void *print_environment(lua_State *L) {
  lua_getfield(L, LUA_REGISTRYINDEX, registry_environment_key);
  void *environment = lua_touserdata(L, -1);
  lua_pop(L, 1);
  return environment;
}

}  // namespace vek

#endif
