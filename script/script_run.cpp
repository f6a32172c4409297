/*
 * Running a named script for the host (method 3544): lookup, the optional
 * debugger, the options table, the protected call of the chunk, the
 * after-run hook of derived classes and the start of the profiler.
 */
#include <cstring>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "host/services.h"
#include "script/host_pool.h"
#include "script/profiler.h"
#include "script/script_codes.h"
#include "script/script_keys.h"
#include "script/script_lookup.h"
#include "script/script_messages.h"
#include "script/script_object.h"
#include "script/script_protect.h"
#include "script/script_text.h"

namespace vek {

namespace {

// One name serves three times: as member name, as item name and as the global function the script
// must define. sizeof counts the NUL, so the length is 9 - 1 = 8.
constexpr char debugger_script[] = "luadebug";
constexpr int32_t debugger_script_length = sizeof debugger_script - 1;

/* The options of a run, read from its second item on. */
struct run_options {
  bool profile = false;
  bool debug = false;
  uint32_t debugger_option = 0;
  // Points into the caller's item array, which must outlive the run; stays null when no script
  // options are given.
  host_arg_item *script_options = nullptr;
  int32_t script_option_count = 0;
};

// Item 0 is skipped because it carries the script name. attr_script_options ends the scan: what
// follows belongs to the script, so run options count only in front of it. With 5 items and the
// marker at index 2, the script gets items 3 and 4.
run_options read_options(int64_t count, host_arg_item *items) {
  run_options o;
  for (int64_t i = 1; i < count; ++i) {
    const host_arg_item &item = items[i];
    switch (item.id) {
      case attr_profile: o.profile = item.value.bytes[4] != 0; break;
      case attr_debug: o.debug = item.value.bytes[4] != 0; break;
      case attr_debugger_option: o.debugger_option = item.value.counted.boolean; break;
      case attr_script_options:
        if (i + 1 < count) {
          o.script_options = items + i + 1;
          int64_t n = count - i - 1;
          // The count travels on as a uint16_t in the list item; without the cap 65536 options
          // would wrap to 0.
          o.script_option_count = n > UINT16_MAX ? UINT16_MAX : static_cast<int32_t>(n);
        }
        return o;
      default: break;
    }
  }
  return o;
}

/* The text after the last point of the name (all of it without a point). */
const char *short_name(const char *name, int32_t length, int32_t *short_length) {
  const char *point = nullptr;
  for (int32_t i = 0; i < length; ++i)
    if (name[i] == '.') point = name + i;
  // The result points into name and ends where name ends, so no copy is made. "a.b.run" has length
  // 7 and its last point at 3, which gives "run" with length 7 - 3 - 1 = 3.
  if (point == nullptr) {
    *short_length = length;
    return name;
  }
  *short_length = static_cast<int32_t>(name + length - point - 1);
  return point + 1;
}

/* --- protected steps --------------------------------------------------------- */

struct lookup_step {
  void *object;
  method_binding *binding;
  const char *member_name;
  int32_t member_length;
  const char *item_name;
  int32_t item_length;
  // A work function can return only a number of stack values, so the outcome of the lookup comes
  // back through these two fields.
  bool found;
  status_t status;
};

/* Pushes the error function and, when the script is found, its chunk. */
int lookup_work(lua_State *L, void *context) {
  auto step = static_cast<lookup_step *>(context);
  script_reserve(L, 2);
  lua_getfield(L, LUA_REGISTRYINDEX, registry_error_handler_key);
  step->status = find_script(step->object, step->binding, step->member_name, step->member_length,
                             step->item_name, step->item_length, &step->found);
  // The work started on an empty stack, so its height is the number of results: the error function
  // alone, or the error function and the chunk.
  return lua_gettop(L);
}

struct debugger_step {
  void *object;
  method_binding *binding;
  uint32_t option;
};

/* Writes a script error's message with "%2z%*s". */
void log_debugger_error(lua_State *L, void *env) {
  size_t length = 0;
  // The text belongs to the Lua value, so it is logged before the pop. An error value that is
  // neither string nor number gives null and is logged as empty text.
  const char *message = lua_tolstring(L, -1, &length);
  if (message == nullptr) message = "";
  host_log_printf(env, "%2z%*s", static_cast<int32_t>(length), message);
  lua_pop(L, 1);
}

/* Loads and starts the luadebug script. */
int debugger_work(lua_State *L, void *context) {
  // Each failure here is reported and ends the work normally, so the requested script still runs
  // without the debugger.
  auto step = static_cast<debugger_step *>(context);
  script_object *so = script_of(step->object, step->binding);
  void *env = object_pool_environment(step->object);
  script_reserve(L, 2);
  bool found = false;
  status_t status = find_script(step->object, step->binding, debugger_script,
                                debugger_script_length, debugger_script, debugger_script_length,
                                &found);
  if (status_failed(status)) {
    host_report_rc(nullptr, status);
    return 0;
  }
  if (!found) {
    host_log_catalogue_message(env, module_message_catalogue, message_debugger_not_found, 0);
    return 0;
  }
  // Running the chunk only defines things; the debugger itself starts with the call of the global
  // function below.
  int result = lua_pcall(L, 0, 0, 0);
  if (result == LUA_ERRMEM) {
    host_report_rc(nullptr, status_out_of_memory);
    return 0;
  }
  if (result != 0) {
    log_debugger_error(L, env);
    return 0;
  }
  lua_getfield(L, LUA_GLOBALSINDEX, debugger_script);
  if (!lua_isfunction(L, -1)) {
    host_log_catalogue_message(env, module_message_catalogue, message_debugger_not_function, 1,
                               int64_t{debugger_script_length}, debugger_script);
    lua_pop(L, 1);
    return 0;
  }
  // Only the low byte counts: option 1 passes true, 0x100 passes false.
  lua_pushboolean(L, step->option & 0xFF);
  result = lua_pcall(L, 1, 0, 0);
  if (result == 0) {
    so->debugger_on = 1;
  } else if (result == LUA_ERRMEM) {
    host_report_rc(nullptr, status_out_of_memory);
  } else {
    log_debugger_error(L, env);
  }
  return 0;
}

/* Creates the profile table and installs the line hook. */
void start_profiler(void *object, script_object *so) {
  host_arg_item items[4] = {item_text(attr_family, "Collection"),
                            item_text(attr_class, "AssociativeArray"),
                            item_object(attr_out, nullptr),
                            item_pointer(attr_environment, object_pool_environment(object))};
  // A failure is reported but not returned, so a run that succeeded keeps its status.
  status_t status =
      kernel_call_method(class_manager_long(object), nullptr, method_create_object, 4, items);
  if (status_failed(status)) {
    host_report_rc(nullptr, status);
    return;
  }
  // The table must be in place before the hook is installed, since the next line of Lua code to
  // run triggers the hook.
  so->profile_table = items[2].value.ptr;
  lua_sethook(so->state, profile_hook, LUA_MASKLINE, 0);
  so->profiling_on = 1;
}

/* --- the run ------------------------------------------------------------------ */

status_t run_script(void *object, method_binding *binding, int64_t count, host_arg_item *items) {
  script_object *so = script_of(object, binding);
  // Stack layout of the run, from the entry height h: the error function at h + 1, the chunk at h
  // + 2, the arguments above them. The steps below rely on these positions.
  lua_State *L = so->state;
  so->open_member = nullptr;
  run_options options = read_options(count, items);

  const char *name = nullptr;
  int32_t length = 0;
  leading_text(items, count, &name, &length);
  if (length > script_name_limit) {
    host_log_printf(object_pool_environment(object),
                    "%2zThe script name \"%*s...\" is too long: %d bytes, at most %d; it is not "
                    "looked up.",
                    40, name, length, script_name_limit);
    // The insert is cut to the limit, and a failure to set it takes precedence over the not-found
    // status.
    status_t inserts = host_set_message_inserts(1, name, script_name_limit);
    return status_failed(inserts) ? inserts : status_script_not_found;
  }
  if (!script_name_acceptable(name, length)) {
    /* Such a name is never looked up: it would reach outside the places
     * scripts are kept. */
    host_log_printf(object_pool_environment(object),
                    "%2zThe script name \"%*s\" is empty or holds \"/\", \"\\\", \"..\" or a NUL; "
                    "it is not looked up.",
                    name ? length : 0, name ? name : "");
    // The name may still be null here, so an empty text stands in for it.
    status_t inserts = host_set_message_inserts(1, name ? name : "", name ? length : 0);
    return status_failed(inserts) ? inserts : status_script_not_found;
  }
  int32_t member_length = 0;
  // The lookup gets both forms: for "a.b.run" the member name is "run" and the item name is the
  // full text.
  const char *member_name = short_name(name, length, &member_length);
  const char *pieces[1] = {member_name};
  // The extra byte is room for the NUL. The name is stored before the lookup, so it stays set even
  // when no script is found.
  if (!stored_text_set(object_pool(object), so->script_name, 1, pieces, &member_length, 1))
    return status_out_of_memory;

  // Each return below drops the error function, the chunk, the arguments and any error value
  // through this guard.
  stack_guard guard(L);
  const int h = guard.top();

  lookup_step lookup{object, binding, member_name, member_length, name, length, false, status_ok};
  int result = script_protected(L, lookup_work, &lookup, 0, LUA_MULTRET);
  if (result != 0) return script_lua_status(result);
  if (status_failed(lookup.status)) return lookup.status;
  if (!lookup.found) {
    status_t inserts = host_set_message_inserts(1, name, length);
    return status_failed(inserts) ? inserts : status_script_not_found;
  }

  // The debugger comes after the lookup, so a missing script does not start it, and before the
  // arguments, so that the chunk is on top again for them.
  if (options.debug) {
    debugger_step debugger{object, binding, options.debugger_option};
    int started = script_protected(L, debugger_work, &debugger, 0, 0);
    if (started != 0) {
      if (started == LUA_ERRMEM) host_report_rc(nullptr, status_out_of_memory);
      else log_debugger_error(L, object_pool_environment(object));
      // After a memory error the error value still lies on the stack; the chunk must be the top
      // value again before arguments are pushed.
      lua_settop(L, h + 2);
    }
  }

  // All script options go as one list item, which script_push_arguments turns into a single table
  // argument, an empty one when there are none.
  host_arg_item arguments = item_list(attr_continuation, options.script_options,
                                      static_cast<uint16_t>(options.script_option_count));
  status_t status = kernel_call_method(object, nullptr, method_push_arguments, 1, &arguments);
  if (status_failed(status)) return status;
  // Counted rather than assumed to be one, because the method decides how many values it leaves: a
  // top of h + 3 means one argument.
  const int pushed = lua_gettop(L) - (h + 2);

  // The chunk's return values are dropped, and the error function is named by its absolute index.
  result = lua_pcall(L, pushed, 0, h + 1);
  if (result == LUA_ERRRUN)
    return report_script_error(L, so->environment, message_script_run_error, length, name);
  if (result != 0) return script_lua_status(result);

  // Reached only when the chunk succeeded; the hook sees the full item list of the run, the name
  // and the run options included.
  status = kernel_call_method(object, nullptr, method_after_run, static_cast<int32_t>(count), items);
  /* A class that has no after-run hook (QEL.LUA itself) has nothing to check. */
  if (status_condition(status) == status_condition(status_no_such_method)) status = status_ok;
  if (status_failed(status)) return status;

  // Comes last, so the line hook covers code run in this state after this script, and a failed run
  // leaves it uninstalled.
  if (options.profile) start_profiler(object, so);
  return status;
}

}  // namespace

status_t script_run(void *object, method_binding *binding, int64_t, int64_t count,
                    host_arg_item *items) {
  return method_barrier([&]() -> status_t {
    // Without a state there is nothing to run, and the calls in run_script need a valid one.
    if (script_of(object, binding)->state == nullptr) return status_out_of_memory;
    return run_script(object, binding, count, items);
  });
}

}  // namespace vek
