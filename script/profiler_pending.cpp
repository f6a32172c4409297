/*
 * TEMPORARY: stand-ins for the profiler until script/profiler.cpp provides
 * it; delete this file then.  The definitions are weak, so the real ones
 * take their place as soon as they are linked.  Until then a profiled run
 * records nothing and its report only ends the profile table.
 */
#include "frame/dispatch.h"
#include "host/services.h"
#include "script/profiler.h"

namespace vek {

__attribute__((weak)) void profile_hook(lua_State *, lua_Debug *) {}

__attribute__((weak)) void close_profile_entry(script_object *so, int64_t now) {
  auto entry = static_cast<profile_entry *>(so->current_profile_entry);
  if (entry == nullptr) return;
  entry->executions += 1;
  entry->seconds += host_timer_elapsed(entry->start, now);
  entry->start = 0;
}

__attribute__((weak)) void write_profile_report(void *, script_object *so) {
  if (so->profile_table) object_term(so->profile_table);
  so->profile_table = nullptr;
}

}  // namespace vek
