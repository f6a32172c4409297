/*
 * The byte code of a loaded chunk, with or without its debug information.
 */
#ifndef VEK_SCRIPT_LUAC_DUMP_H
#define VEK_SCRIPT_LUAC_DUMP_H

#include "lua.h"

namespace vek {

/*
 * Writes the Lua function on top of the stack as a binary chunk through
 * writer, as lua_dump does; with strip set, without line information,
 * local and upvalue names or source names.  Returns the writer's first
 * non-zero result, or 1 when the value is no Lua function.
 */
int luac_dump(lua_State *L, lua_Writer writer, void *data, int strip);

}  // namespace vek

#endif
