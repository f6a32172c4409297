/*
 * Method lookup and method calls of bound host objects.
 */
#ifndef VEK_SCRIPT_LIB_XOB_CALL_H
#define VEK_SCRIPT_LIB_XOB_CALL_H

#include "host/status.h"
#include "lua.h"

namespace vek {

/* __index, with the state's xob_checked as its upvalue: a cached caller
 * from the metatable, or a new one for a method name the host knows. */
int xob_index(lua_State *L);

/* The caller of one method id, its upvalues the id, the metatable and the
 * state's xob_checked: (object, arguments...) gives true, or nil and the
 * host's message.  Ending an object the script does not own raises. */
int xob_method_caller(lua_State *L);

/* Pushes nil and the host's message for status; returns 2. */
int xob_push_failure(lua_State *L, status_t status);

}  // namespace vek

#endif
