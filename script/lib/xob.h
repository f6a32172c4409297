/*
 * The script library xob: host objects held by scripts, their methods
 * called by name, their attributes read by name, and new objects made
 * through the host's class manager.
 */
#ifndef VEK_SCRIPT_LIB_XOB_H
#define VEK_SCRIPT_LIB_XOB_H

#include "lua.h"

namespace vek {

/* Opens the library as the global table xob, with the metatable of bound
 * host objects, and returns the table. */
int luaopen_xob(lua_State *L);

}  // namespace vek

#endif
