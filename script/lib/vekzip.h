/*
 * The script library vekzip: zip archives written entry by entry, from
 * script strings or from files.
 */
#ifndef VEK_SCRIPT_LIB_VEKZIP_H
#define VEK_SCRIPT_LIB_VEKZIP_H

#include "lua.h"

namespace vek {

/* Opens the library as the global table vekzip and returns it. */
int luaopen_vekzip(lua_State *L);

}  // namespace vek

#endif
