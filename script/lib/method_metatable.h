/*
 * The metatable of a library's objects: made under its registry name, its
 * own __index, and the methods registered in it.
 */
#ifndef VEK_SCRIPT_LIB_METHOD_METATABLE_H
#define VEK_SCRIPT_LIB_METHOD_METATABLE_H

#include "lauxlib.h"

namespace vek {

inline void register_method_metatable(lua_State *L, const char *meta, const luaL_Reg *methods) {
  luaL_newmetatable(L, meta);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  luaL_register(L, nullptr, methods);
  lua_pop(L, 1);
}

}  // namespace vek

#endif
