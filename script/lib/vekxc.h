/*
 * The script library vekxc: byte streams on library members.
 */
#ifndef VEK_SCRIPT_LIB_VEKXC_H
#define VEK_SCRIPT_LIB_VEKXC_H

#include "lua.h"

namespace vek {

/* Opens the library as the global table vekxc and returns it. */
int luaopen_vekxc(lua_State *L);

}  // namespace vek

#endif
