/*
 * Bound host objects: a full userdata holding one host object pointer,
 * with the metatable "vek.lua.xob.meta".  The script never owns the object:
 * nothing is released when the userdata is collected.
 *
 * Only host objects are bound.  A module cannot see the host's table of
 * live objects, so the test is the one the object's own records allow: the
 * pointer and its class record and class information are aligned and not
 * null, the class information leads to the class manager this state was
 * given, and the class names have sane lengths.  The pointer may lead
 * anywhere, so these records are read in a way that fails instead of
 * faulting; what the test cannot tell is whether an object that looks like
 * this has already been ended.
 */
#ifndef VEK_SCRIPT_LIB_XOB_BIND_H
#define VEK_SCRIPT_LIB_XOB_BIND_H

#include "lua.h"

namespace vek {

inline constexpr char xob_meta_name[] = "vek.lua.xob.meta";

/* Whether pointer is a host object of this state's class manager. */
bool xob_is_host_object(lua_State *L, void *pointer);

/* Pushes a bound host object for object; raises "can't bind a NULL object"
 * for null and an error for a pointer that is no host object. */
void xob_push_object(lua_State *L, void *object);

/* Binds the light userdata at index (Lua's argument error for argument 1
 * when it is no light userdata). */
void xob_bind_value(lua_State *L, int index);

/* The pointer of a bound host object argument; raises "NULL object" for a
 * cleared one. */
void *xob_check_object(lua_State *L, int index);

/* The userdata cell of a bound host object argument (argument check only). */
void **xob_check_cell(lua_State *L, int index);

/* The pointer of the bound host object at index (null for a cleared one);
 * any other value raises Lua's argument error for argument argument. */
void *xob_object_at(lua_State *L, int index, int argument);

/* This state's class manager (registry "vek.lua.xob.clsman"), checked as a
 * host object; raises when it is missing. */
void *xob_class_manager(lua_State *L);

/* The pool of the script bridge object (global "vek.lua.obj"); raises when
 * the global no longer holds the script object. */
void *xob_bridge_pool(lua_State *L);

}  // namespace vek

#endif
