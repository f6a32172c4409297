/*
 * The script library vekby: BY variables kept for a tagset script, titles
 * filled in by the tagset's output-data object, and the attributes of a
 * column.
 */
#ifndef VEK_SCRIPT_LIB_VEKBY_H
#define VEK_SCRIPT_LIB_VEKBY_H

#include "lua.h"

namespace vek {

/* Opens the library as the global table vekby and returns it. */
int luaopen_vekby(lua_State *L);

}  // namespace vek

#endif
