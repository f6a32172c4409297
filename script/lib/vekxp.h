/*
 * The script library vekxp: formatted log lines and texts, and catalogued
 * messages of catalogue 926, through the host's formatter.
 */
#ifndef VEK_SCRIPT_LIB_VEKXP_H
#define VEK_SCRIPT_LIB_VEKXP_H

#include "lua.h"

namespace vek {

/* Opens the library as the global table vekxp and returns it. */
int luaopen_vekxp(lua_State *L);

}  // namespace vek

#endif
