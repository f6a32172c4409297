/*
 * The profiler's line hook: every line event closes the running line's
 * entry and opens the entry of the new line, in the record of its source.
 * A failure stops the profiler for good; what it gathered is still
 * reported when the object ends.
 */
#include "script/profiler.h"

#include <algorithm>
#include <cstring>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/services.h"
#include "script/host_object_check.h"
#include "script/host_pool.h"
#include "script/script_codes.h"

namespace vek {

namespace {

/* Source records are zeroed blocks of the object's memory pool. */
constexpr uint32_t source_record_flags = 0x2002;

/* The record of a source, made and kept in the table when it is new. */
status_t source_record(void *object, script_object *so, const char *source, uint16_t length,
                       profile_source_record **out) {
  host_arg_item found[2] = {item_text(0, source, length), item_u64_ref(0, nullptr)};
  status_t status = kernel_call_method(so->profile_table, nullptr, method_find, 2, found);
  if (!status_failed(status)) {
    *out = static_cast<profile_source_record *>(found[1].value.ptr);
    return *out ? status_ok : status_key_not_found;
  }
  if (status_condition(status) != status_condition(status_key_not_found)) return status;

  void *pool = object_pool(object);
  auto record = static_cast<profile_source_record *>(
      pool_allocate(pool, sizeof(profile_source_record), source_record_flags));
  if (record == nullptr) return status_out_of_memory;
  host_arg_item insert[2] = {item_text(0, source, length), item_u64_ref(0, record)};
  status = kernel_call_method(so->profile_table, nullptr, method_insert, 2, insert);
  if (status_failed(status)) {
    pool_free(pool, record, sizeof(profile_source_record), 0);
    return status;
  }
  *out = record;
  return status_ok;
}

/* Room for line in the record's entry array: the smallest multiple of the
 * step above the line, and at least one step more than before. */
status_t make_room(void *object, profile_source_record *record, int32_t line) {
  if (line < record->capacity) return status_ok;
  const int64_t multiple =
      (static_cast<int64_t>(line) / profile_entry_step + 1) * profile_entry_step;
  const int64_t capacity =
      std::max(multiple, static_cast<int64_t>(record->capacity) + profile_entry_step);
  if (capacity > INT32_MAX) return status_out_of_memory;
  void *grown = host_pool_realloc(
      object_pool(object), record->entries,
      static_cast<int64_t>(record->capacity) * static_cast<int64_t>(sizeof(profile_entry)),
      capacity * static_cast<int64_t>(sizeof(profile_entry)), pool_zero_fill);
  if (grown == nullptr) return status_out_of_memory;
  record->entries = static_cast<profile_entry *>(grown);
  record->capacity = static_cast<int32_t>(capacity);
  return status_ok;
}

/* Issues the failure and turns the profiler off for this object. */
void stop_profiler(lua_State *L, void *object, script_object *so, status_t status) {
  host_report_rc(nullptr, status);
  host_issue_message(object_pool_environment(object), module_message_catalogue,
                     message_profiler_stopped, 0);
  lua_sethook(L, nullptr, 0, 0);
  so->profiling_on = 0;
  so->current_profile_entry = nullptr;
}

}  // namespace

void close_profile_entry(script_object *so, int64_t now) {
  auto entry = static_cast<profile_entry *>(so->current_profile_entry);
  if (entry == nullptr) return;
  entry->executions += 1;
  entry->seconds += host_timer_elapsed(entry->start, now);
  entry->start = 0;
}

void profile_hook(lua_State *L, lua_Debug *ar) {
  const int64_t now = host_timer_now();
  void *object = nullptr;
  script_object *so = owning_script_object(L, &object);
  if (so == nullptr) {
    /* The script replaced the global that leads to its object: nothing
     * can be recorded any more. */
    host_issue_message(nullptr, module_message_catalogue, message_profiler_stopped, 0);
    lua_sethook(L, nullptr, 0, 0);
    return;
  }
  if (!so->profiling_on || so->profile_table == nullptr) {
    /* Nothing to record into: the hook has no business running. */
    lua_sethook(L, nullptr, 0, 0);
    return;
  }
  close_profile_entry(so, now);
  so->current_profile_entry = nullptr;

  if (lua_getinfo(L, "Sl", ar) == 0 || ar->currentline < 0) return;
  const char *source = ar->source ? ar->source : "";
  const size_t source_length = std::min<size_t>(std::strlen(source), UINT16_MAX);
  const int32_t line = ar->currentline;

  profile_source_record *record = nullptr;
  status_t status =
      source_record(object, so, source, static_cast<uint16_t>(source_length), &record);
  if (!status_failed(status)) status = make_room(object, record, line);
  if (status_failed(status)) {
    stop_profiler(L, object, so, status);
    return;
  }
  if (line > record->highest_line) record->highest_line = line;

  profile_entry *entry = &record->entries[line];
  entry->line = line;
  so->current_profile_entry = entry;
  entry->start = host_timer_now();
}

}  // namespace vek
