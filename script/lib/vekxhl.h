/*
 * The script library vekxhl: library references, assigned, described,
 * walked level by level, compared and listed.
 */
#ifndef VEK_SCRIPT_LIB_VEKXHL_H
#define VEK_SCRIPT_LIB_VEKXHL_H

#include "lua.h"

namespace vek {

/* Opens the library as the global table vekxhl and returns it. */
int luaopen_vekxhl(lua_State *L);

}  // namespace vek

#endif
