/*
 * The script library vekxj: the host's macro variables, read with get and
 * written with set.
 */
#ifndef VEK_SCRIPT_LIB_VEKXJ_H
#define VEK_SCRIPT_LIB_VEKXJ_H

#include "lua.h"

namespace vek {

/* Opens the library as the global table vekxj and returns it. */
int luaopen_vekxj(lua_State *L);

}  // namespace vek

#endif
