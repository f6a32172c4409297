/*
 * The script library vekxaa: keys of the host registry as objects with the
 * metatable "vek.lua.xaa.key", their subkeys and values.
 */
#ifndef VEK_SCRIPT_LIB_VEKXAA_H
#define VEK_SCRIPT_LIB_VEKXAA_H

#include "lua.h"

namespace vek {

/* Opens the library as the global table vekxaa and returns it. */
int luaopen_vekxaa(lua_State *L);

}  // namespace vek

#endif
