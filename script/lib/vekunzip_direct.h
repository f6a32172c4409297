/*
 * vekunzip's direct reader: opendir and the functions of its archive and
 * entry objects.
 */
#ifndef VEK_SCRIPT_LIB_VEKUNZIP_DIRECT_H
#define VEK_SCRIPT_LIB_VEKUNZIP_DIRECT_H

#include "lua.h"

namespace vek::zipl {

int unzip_opendir(lua_State *L);
/* Makes "vek.lua.unzip.direct.meta" and "vek.lua.zip.direct.entry.meta". */
void register_direct_metas(lua_State *L);

/* What both readers' opens share: the bridge, the environment, the path
 * rule and the required file information; leaves the archive userdata with
 * the metatable on the stack, or returns nil and the message (2). */
int open_reader(lua_State *L, const char *meta, struct zip_archive_record **out, void **manager);

}  // namespace vek::zipl

#endif
