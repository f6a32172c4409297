/*
 * Finding a script: as a member of type lua in the script directory, or as
 * an item of the host's item store, loaded as a chunk onto the state's
 * stack.  The lookups use only Lua calls that cannot raise an error, so
 * they may run inside or outside protected work.
 */
#ifndef VEK_SCRIPT_SCRIPT_LOOKUP_H
#define VEK_SCRIPT_SCRIPT_LOOKUP_H

#include <cstdint>

#include "host/object.h"
#include "lua.h"

namespace vek {

/* The longest script or module name a lookup takes: its chunk name ("@",
 * the name and ".lua", with a NUL) fills a stored text at most. */
inline constexpr int32_t script_name_limit = UINT16_MAX - 6;

/* False for a name that must not reach a lookup: empty, or holding "/",
 * "\", ".." or a NUL. */
bool script_name_acceptable(const char *name, int64_t length);

/* Member name of the script directory; found set when the chunk is on the stack. */
status_t find_script_in_directory(void *object, method_binding *binding, const char *name,
                                  int32_t length, bool *found);

/* Item of the item store, under its name or under "tagsets." and its name. */
status_t find_script_in_item_store(void *object, method_binding *binding, const char *name,
                                   int32_t length, bool *found);

/* The directory under member_name, then the item store under item_name: a
 * failure or a find ends the search. */
status_t find_script(void *object, method_binding *binding, const char *member_name,
                     int32_t member_length, const char *item_name, int32_t item_length,
                     bool *found);

/* The searcher at package.loaders[2]: (module name) -> the loaded chunk, or
 * the name itself when no module of that name exists. */
int host_searcher(lua_State *L);

}  // namespace vek

#endif
