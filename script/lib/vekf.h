/*
 * The script library vekf: the host's formats, informats and functions,
 * each looked up once and returned as a Lua function.
 */
#ifndef VEK_SCRIPT_LIB_VEKF_H
#define VEK_SCRIPT_LIB_VEKF_H

#include "lua.h"

namespace vek {

/* Opens the library as the global table vekf; returns one value. */
int luaopen_vekf(lua_State *L);

}  // namespace vek

#endif
