/*
 * The script library vekxx: filerefs, files, directories and their members,
 * and the module functions over paths.
 */
#ifndef VEK_SCRIPT_LIB_VEKXX_H
#define VEK_SCRIPT_LIB_VEKXX_H

#include "lua.h"

namespace vek {

/* Opens the library as the global table vekxx and returns it. */
int luaopen_vekxx(lua_State *L);

}  // namespace vek

#endif
