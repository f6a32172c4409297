/*
 * The line profiler, as the script methods use it: the hook that a run
 * installs, the closing of the running line's entry after each call, and
 * the report written when the object ends.
 */
#ifndef VEK_SCRIPT_PROFILER_H
#define VEK_SCRIPT_PROFILER_H

#include <cstdint>

#include "lua.h"
#include "script/profile_records.h"
#include "script/script_object.h"

namespace vek {

/* Messages of catalogue 580. */
constexpr int32_t message_profile_written = 921;   /* script name, report path */
constexpr int32_t message_profiler_stopped = 922;

/* The lua_Hook installed with LUA_MASKLINE. */
void profile_hook(lua_State *L, lua_Debug *ar);

/* Adds one execution and the time from the current entry's start to now to
 * it and clears its start; the current entry itself stays. */
void close_profile_entry(script_object *so, int64_t now);

/* Writes the report of the object's profile table, frees its records and
 * ends the table.  Called after the object's Lua state has been closed. */
void write_profile_report(void *object, script_object *so);

}  // namespace vek

#endif
