/*
 * Bound host objects: the userdata of script/lib/xob_objects.h, one per
 * host object pointer, with the metatable "vek.lua.xob.meta".
 *
 * Only host objects are bound (is_host_object, script/host_object_check.h).
 * A state tests a pointer when it is first bound, and the script object
 * and the class manager once for its whole life.
 */
#ifndef VEK_SCRIPT_LIB_XOB_BIND_H
#define VEK_SCRIPT_LIB_XOB_BIND_H

#include "lua.h"
#include "script/lib/xob_objects.h"

namespace vek {

/* The light userdata under a registry key (null when absent). */
void *xob_registry_pointer(lua_State *L, const char *key);

/* Pushes the bound host object of object; raises "can't bind a NULL
 * object" for null and an error for a pointer that is no host object. */
void xob_push_object(lua_State *L, void *object, xob_ownership ownership);

/* Binds the light userdata at index, lent by the host (Lua's argument error
 * for argument 1 when it is no light userdata). */
void xob_bind_value(lua_State *L, int index);

/* The pointer of a bound host object argument; raises "NULL object" for
 * one that has ended. */
void *xob_check_object(lua_State *L, int index);

/* The userdata cell of a bound host object argument (argument check only). */
xob_cell *xob_check_cell(lua_State *L, int index);

/* The pointer of the bound host object at the absolute index (null for
 * one that has ended); any other value raises Lua's argument error for
 * argument argument. */
void *xob_object_at(lua_State *L, int index, int argument);

/* This state's class manager (registry "vek.lua.xob.clsman"), checked as a
 * host object once; raises when it is missing. */
void *xob_class_manager(lua_State *L);

/* The pool of the script bridge object (global "vek.lua.obj"), which is
 * checked as a host object once for each pointer the global holds; raises
 * when the global no longer holds the script object.  key, when not 0, is
 * the index of the global's name as a Lua string, which spares making the
 * string again. */
void *xob_bridge_pool(lua_State *L, xob_checked &checked, int key = 0);

}  // namespace vek

#endif
