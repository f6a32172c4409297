/*
 * The script library vekunzip: zip archives read entry by entry in archive
 * order (open) or by name through their central directory (opendir).
 */
#ifndef VEK_SCRIPT_LIB_VEKUNZIP_H
#define VEK_SCRIPT_LIB_VEKUNZIP_H

#include "lua.h"

namespace vek {

/* Opens the library as the global table vekunzip and returns it. */
int luaopen_vekunzip(lua_State *L);

}  // namespace vek

#endif
