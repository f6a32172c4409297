/*
 * Method lookup and method calls of bound host objects.
 */
#ifndef VEK_SCRIPT_LIB_XOB_CALL_H
#define VEK_SCRIPT_LIB_XOB_CALL_H

#include "host/status.h"
#include "lua.h"

namespace vek {

/* Makes the metatable at meta its own __index, and the lookup of names it
 * does not hold yet (a new caller for a method name the host knows, kept
 * in the metatable) the __index of its metatable.  checked is the index
 * of the state's xob_checked userdata. */
void xob_open_methods(lua_State *L, int meta, int checked);

/* The caller of one method id, its upvalues the id, the metatable, the
 * state's xob_checked and the name of the script object's global:
 * (object, arguments...) gives true, or nil and the host's message.
 * Ending an object the script does not own raises. */
int xob_method_caller(lua_State *L);

/* Pushes nil and the host's message for status; returns 2. */
int xob_push_failure(lua_State *L, status_t status);

}  // namespace vek

#endif
