/*
 * Calls of global script functions by name for the host (method 5033),
 * their results as an item list, and the debugger's farewell (6135).
 */
#include <cstring>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "host/services.h"
#include "script/host_pool.h"
#include "script/profiler.h"
#include "script/script_codes.h"
#include "script/script_messages.h"
#include "script/script_object.h"
#include "script/script_protect.h"
#include "script/script_values.h"

namespace vek {

namespace {

// Runs a global Lua function on behalf of the host and keeps what it returns in an array owned by
// the script object. Control passes through two protected steps: the first looks up the function
// and has the kernel push the arguments, the second makes the call. The returned values are then
// copied into items whose texts live in the object's pool. That array is reused from call to call,
// so a list handed to the host holds only until a later call replaces it or the object's results
// are freed.
constexpr int32_t function_name_limit = 256;
constexpr int32_t result_capacity_step = 4;
constexpr uint16_t result_text_limit = UINT16_MAX;

// The value is written as raw bits through u64, so the exact pattern is kept. Nil, an over-long
// string and a type with no item form all end up as this item.
host_arg_item missing_item() {
  host_arg_item item{};
  item.type = item_type_double;
  item.value.u64 = missing_double_bits;
  return item;
}

/* --- the result list -------------------------------------------------------- */

void reset_result(void *pool, host_arg_item &item) {
  // Only texts own memory. An empty text has a null pointer and nothing to free, and a userdata
  // pointer belongs to Lua, so it is merely cleared.
  switch (item.type) {
    case item_type_text:
      if (item.pointer) pool_free(pool, item.pointer, item_text_length(item), 0);
      item = item_text(0, nullptr, 0);
      break;
    case item_type_double: item = item_double(0, 0); break;
    case item_type_boolean: item = item_boolean(0, false); break;
    default: item = host_arg_item{}; break;
  }
}

void reset_results(void *pool, script_object *so) {
  for (int32_t i = 0; i < so->result_count; ++i) reset_result(pool, so->results[i]);
  so->result_count = 0;
}

/* Room for n results; false when the array cannot be had. */
bool reserve_results(void *pool, script_object *so, int32_t n) {
  if (n <= so->result_capacity) return true;
  if (so->results)
    pool_free(pool, so->results, static_cast<int64_t>(so->result_capacity) * sizeof(host_arg_item),
              0);
  // Cleared before the allocation, so that a failure leaves an object with no array rather than a
  // pointer to freed memory.
  so->results = nullptr;
  so->result_capacity = 0;
  // Rounded up to a multiple of four: n = 5 gives (5 + 3) / 4 * 4 = 8.
  int32_t capacity = (n + result_capacity_step - 1) / result_capacity_step * result_capacity_step;
  auto array = static_cast<host_arg_item *>(
      pool_allocate(pool, static_cast<int64_t>(capacity) * sizeof(host_arg_item), pool_zero_fill));
  if (array == nullptr) return false;
  so->results = array;
  so->result_capacity = capacity;
  return true;
}

/* The value at index as the next result item; false when a text cannot be copied. */
bool add_result(lua_State *L, void *object, script_object *so, int index) {
  host_arg_item &item = so->results[so->result_count];
  switch (lua_type(L, index)) {
    case LUA_TNIL: item = missing_item(); break;
    case LUA_TBOOLEAN: item = item_boolean(0, lua_toboolean(L, index) != 0); break;
    case LUA_TNUMBER: item = item_double(0, lua_tonumber(L, index)); break;
    case LUA_TSTRING: {
      size_t length = 0;
      const char *text = lua_tolstring(L, index, &length);
      // The item holds its length in 16 bits: 65535 bytes still fit, 65536 do not.
      if (length > result_text_limit) {
        /* An item's text cannot be this long. */
        item = missing_item();
        host_log_catalogue_message(object_pool_environment(object), module_message_catalogue,
                                   message_unconvertible_result, 1, int64_t{6}, "string");
        break;
      }
      // The text is copied because Lua may collect its own string once the value leaves the stack.
      char *copy = nullptr;
      if (length > 0) {
        copy = static_cast<char *>(pool_allocate(object_pool(object), static_cast<int64_t>(length), 0));
        if (copy == nullptr) return false;
        std::memcpy(copy, text, length);
      }
      item = item_text(0, copy, static_cast<uint16_t>(length));
      break;
    }
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA: item = item_pointer(0, lua_touserdata(L, index)); break;
    default: {
      const char *type = lua_typename(L, lua_type(L, index));
      item = missing_item();
      host_log_catalogue_message(object_pool_environment(object), module_message_catalogue,
                                 message_unconvertible_result, 1,
                                 static_cast<int64_t>(std::strlen(type)), type);
      break;
    }
  }
  // Counted only once the item is complete, so after a failed copy reset_results still visits just
  // the finished items.
  ++so->result_count;
  return true;
}

/* --- the call --------------------------------------------------------------- */

struct call_setup {
  void *object;
  const char *name;
  int32_t argument_count;
  host_arg_item *arguments;
  // The kernel's result for pushing the arguments, kept apart from the Lua error code that the
  // protected call returns.
  status_t status;
};

/* Pushes the error function, the function and its arguments. */
int setup_work(lua_State *L, void *context) {
  auto setup = static_cast<call_setup *>(context);
  script_reserve(L, 2);
  lua_pushcfunction(L, traceback_errfunc);
  lua_getfield(L, LUA_GLOBALSINDEX, setup->name);
  // Tied to a scope so that the mark is cleared on the failure return as well as on success.
  struct in_place {
    explicit in_place(lua_State *L) { mark_push_in_place(L); }
    ~in_place() { clear_push_in_place(); }
  } mark(L);
  setup->status = kernel_call_method(setup->object, nullptr, method_push_arguments,
                                     setup->argument_count, setup->arguments);
  if (status_failed(setup->status)) return 0;
  return lua_gettop(L);
}

status_t call_function(void *object, script_object *so, int64_t count, host_arg_item *items) {
  lua_State *L = so->state;
  void *pool = object_pool(object);

  char name[function_name_limit + 1];
  int32_t name_length = 0;
  if (count >= 1 && items && item_type_canonical(items[0].type) == item_type_text &&
      item_text_pointer(items[0])) {
    // The item's text carries a length, so it is cut to 256 bytes and terminated here for
    // lua_getfield. Without a text in the first item the name stays empty.
    name_length = item_text_length(items[0]);
    if (name_length > function_name_limit) name_length = function_name_limit;
    std::memcpy(name, item_text_pointer(items[0]), static_cast<size_t>(name_length));
  }
  name[name_length] = '\0';

  // The second item is a request for results only if it bears this id; otherwise it is already the
  // first argument. With five items, that leaves three arguments or four.
  const bool wants_results = count > 1 && items[1].id == attr_result_list;
  const int64_t first = wants_results ? 2 : 1;
  int64_t argument_count = count > first ? count - first : 0;
  if (argument_count > INT32_MAX) argument_count = INT32_MAX;

  stack_guard guard(L);
  // Stack height before this call: the error function will sit at h + 1 and the function at h + 2.
  const int h = guard.top();
  call_setup setup{object, name, static_cast<int32_t>(argument_count),
                   argument_count > 0 ? items + first : nullptr, status_ok};
  int result = script_protected(L, setup_work, &setup, 0, LUA_MULTRET);
  if (result == LUA_ERRRUN)
    return report_script_error(L, so->environment, message_function_call_error, name_length, name);
  if (result != 0) return script_lua_status(result);
  if (status_failed(setup.status)) return setup.status;

  /* The arguments are the values actually pushed, which is not always one
   * per argument item. */
  const int pushed = lua_gettop(L) - h - 2;
  result = lua_pcall(L, pushed, LUA_MULTRET, h + 1);

  // Done before the result is examined, so the open profile entry is closed even when the function
  // failed.
  if (so->profiling_on) {
    close_profile_entry(so, host_timer_now());
    so->current_profile_entry = nullptr;
  }

  if (result == LUA_ERRRUN)
    return report_script_error(L, so->environment, message_function_call_error, name_length, name);
  if (result != 0) return script_lua_status(result);

  // The results take the function's place from h + 2 on, above the error function. Two results
  // give a top of h + 3, hence h + 3 - (h + 1) = 2.
  const int results = lua_gettop(L) - (h + 1);
  // The previous results are dropped only now, after the call succeeded; a failed call leaves them
  // in place.
  reset_results(pool, so);
  if (!reserve_results(pool, so, results)) return status_out_of_memory;
  for (int i = 0; i < results; ++i)
    if (!add_result(L, object, so, h + 2 + i)) return status_out_of_memory;

  if (wants_results) {
    // The list points at the object's own array, so the host must not free it.
    items[1] = item_list(attr_result_list, so->results, static_cast<uint16_t>(so->result_count));
  } else {
    reset_results(pool, so);
  }
  return status_ok;
}

}  // namespace

status_t script_call_function(void *object, method_binding *binding, int64_t, int64_t count,
                              host_arg_item *items) {
  return method_barrier([&]() -> status_t {
    script_object *so = script_of(object, binding);
    if (so->state == nullptr) return status_out_of_memory;
    return call_function(object, so, count, items);
  });
}

status_t script_debugger_delete(void *object, method_binding *binding, int64_t, int64_t,
                                host_arg_item *) {
  return method_barrier([&]() -> status_t {
    script_object *so = script_of(object, binding);
    if (!so->debugger_on) return status_ok;
    // Cleared before the call, so a repeated or nested request returns at once, and the debugger
    // stays off even if the script function fails.
    so->debugger_on = 0;
    host_arg_item name = item_text(0, "luadebug_delete");
    return kernel_call_method(object, nullptr, method_call_function, 1, &name);
  });
}

/* Frees the result list (the destructor's part). */
void script_free_results(void *object, script_object *so) {
  // A positive capacity means an array is held. Item texts are freed before the array that points
  // to them, and the zeroed capacity makes a second call do nothing.
  if (so->result_capacity <= 0) return;
  void *pool = object_pool(object);
  reset_results(pool, so);
  pool_free(pool, so->results, static_cast<int64_t>(so->result_capacity) * sizeof(host_arg_item), 0);
  so->results = nullptr;
  so->result_capacity = 0;
}

}  // namespace vek
