/*
 * Checks on pointers that script code can replace.  The global "vek.lua.obj"
 * and the registry keys of the script object are ordinary values a script
 * may overwrite (the debug library reaches the registry), so code that
 * follows them checks what it finds first.
 *
 * A module cannot see the host's table of live objects, so the test is the
 * one the object's own records allow: the pointer and its class record and
 * class information are aligned and not null, the class information leads
 * to the class manager this state was given, and the class names have sane
 * lengths.  The pointer may lead anywhere, so these records are read in a
 * way that fails instead of faulting; what the test cannot tell is whether
 * an object that looks like this has already been ended.
 */
#ifndef VEK_SCRIPT_HOST_OBJECT_CHECK_H
#define VEK_SCRIPT_HOST_OBJECT_CHECK_H

#include <cstddef>

#include "lua.h"
#include "script/script_object.h"

namespace vek {

/* Copies size bytes at address into out; false when they cannot all be
 * read (unmapped memory, or past the end of a smaller block). */
bool read_host_record(const void *address, void *out, size_t size);

/* Whether pointer is a host object of this state's class manager (registry
 * "vek.lua.xob.clsman"). */
bool is_host_object(lua_State *L, void *pointer);

/* The script object that owns this state, found through the global
 * "vek.lua.obj": null unless the global holds a host object of the class
 * under "vek.lua.mcoh" (or of one derived from it) whose Lua state is this
 * state's own.  object_out receives the host object. */
script_object *owning_script_object(lua_State *L, void **object_out);

}  // namespace vek

#endif
