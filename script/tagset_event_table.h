/*
 * The event table a tagset hands its script: the fields of the event's
 * variable list, named by position through event_variable_names, and of
 * its option list, named by the host's names of event_option_codes.
 */
#ifndef VEK_SCRIPT_TAGSET_EVENT_TABLE_H
#define VEK_SCRIPT_TAGSET_EVENT_TABLE_H

#include <cstdint>

#include "host/item.h"
#include "host/status.h"
#include "lua.h"

namespace vek {

/* Field names of the two lists (item_name_fn): by the element's index. */
void event_variable_field(uint32_t id, int32_t index, char *buffer);
void event_option_field(uint32_t id, int32_t index, char *buffer);

/*
 * Pushes a new table with room for 50 named fields and fills it from the
 * variables and then, when there are any, the options.  Returns 0 or the
 * last conversion's warning, or the first failure (the table is pushed all
 * the same).  Pushes, so it runs inside protected work.
 */
status_t push_event_table(lua_State *L, const host_arg_item *variables, int32_t variable_count,
                          const host_arg_item *options, int32_t option_count);

/*
 * Pushes what a dispatch calls: the error handler (registry
 * "vek.lua.errorhandler"), the global do_event, the global named
 * tagset_name and the event table as push_event_table makes it.  The names
 * are looked up as lua_getfield would, through strings the state keeps.
 * Returns as push_event_table does.  For protected work, whose stack starts
 * with LUA_MINSTACK free slots: it reserves none of its own.
 */
status_t push_event_call(lua_State *L, const char *tagset_name, const host_arg_item *variables,
                         int32_t variable_count, const host_arg_item *options,
                         int32_t option_count);

}  // namespace vek

#endif
