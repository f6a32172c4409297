/*
 * The script object's life: the constructor that makes its Lua state over
 * a pool of its own, the destructor that closes it, and the state's
 * allocator.
 */
#include "script/script_object.h"

#include <cstdint>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "host/services.h"
#include "lauxlib.h"
#include "lualib.h"
#include "script/host_pool.h"
#include "script/profiler.h"
#include "script/script_codes.h"
#include "script/script_keys.h"
#include "script/script_lookup.h"
#include "script/script_messages.h"
#include "script/script_protect.h"
#include "script/script_text.h"

namespace vek {

namespace {

constexpr int64_t state_pool_initial = 512000;
constexpr int64_t state_pool_increment = 256000;
constexpr char script_directory_fileref[] = "VEKRUN  ";

// Carries the constructor's values through lua_cpcall, which passes a single pointer. status
// brings a host failure back, since construct_work reports one without raising a Lua error.
struct construction {
  void *object;
  class_record *klass;
  void *environment;
  void *server;
  status_t status;
};

void set_registry_pointer(lua_State *L, const char *key, void *value) {
  lua_pushlightuserdata(L, value);
  lua_setfield(L, LUA_REGISTRYINDEX, key);
}

/* package.loaders: the host searcher second, and nothing after it. */
void replace_searchers(lua_State *L) {
  // Slot 1, Lua's preload searcher, is kept, so modules in package.preload are still found first.
  // The early returns may leave values on the stack, which Lua drops when construct_work returns.
  lua_getfield(L, LUA_GLOBALSINDEX, "package");
  if (!lua_istable(L, -1)) return;
  lua_getfield(L, -1, "loaders");
  if (!lua_istable(L, -1)) return;
  lua_pushcfunction(L, host_searcher);
  lua_rawseti(L, -2, 2);
  const int length = static_cast<int>(lua_objlen(L, -1));
  for (int i = 3; i < length; ++i) {
    lua_pushnil(L);
    lua_rawseti(L, -2, i);
  }
}

int construct_work(lua_State *L) {
  // The pointer is read before the stack is cleared. It refers to a local of construct, which
  // outlives the protected call.
  auto c = static_cast<construction *>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  script_protect_install(L);

  // Collection is paused while the libraries open and fill their tables, then resumed.
  lua_gc(L, LUA_GCSTOP, 0);
  luaL_openlibs(L);
  lua_gc(L, LUA_GCRESTART, 0);
  lua_settop(L, 0);

  lua_pushlightuserdata(L, c->object);
  lua_setfield(L, LUA_GLOBALSINDEX, global_object_key);

  void *manager = nullptr;
  c->status = host_class_manager(&manager, nullptr, c->environment, nullptr);
  // Returning normally makes lua_cpcall give 0, so construct has to look at status as well as at
  // the call's result.
  if (status_failed(c->status)) return 0;

  set_registry_pointer(L, registry_class_manager_key, manager);
  set_registry_pointer(L, registry_server_key, c->server);
  set_registry_pointer(L, registry_environment_key, c->environment);
  set_registry_pointer(L, registry_class_key, c->klass);
  lua_pushcfunction(L, traceback_errfunc);
  lua_setfield(L, LUA_REGISTRYINDEX, registry_error_handler_key);

  replace_searchers(L);
  return 0;
}

void open_script_directory(script_object *so) {
  // A directory that does not open does not fail the constructor: the pointer is left null, which
  // the directory search reads as "nothing there". A fileref that is not assigned is not even
  // logged.
  status_t status = host_dir_open(&so->script_directory, script_directory_fileref, so->environment);
  if (status_failed(status)) {
    so->script_directory = nullptr;
    if (status_condition(status) != condition_fileref_not_assigned) host_report_rc(nullptr, status);
  }
}

status_t construct(void *context, method_binding *binding, int64_t count, host_arg_item *items) {
  void *environment = nullptr;
  void *server = nullptr;
  if (count > 1) {
    // Item 0 is skipped because it is the place for the new object, filled in by the parent's
    // constructor and read right after it.
    for_each_item(items + 1, static_cast<int32_t>(count - 1), [&](host_arg_item &item) {
      if (item.id == attr_environment) environment = item.value.ptr;
      else if (item.id == attr_server) server = item.value.ptr;
    });
  }

  status_t status = parent_construct(context, binding, count, items);
  if (status_failed(status)) return status;
  void *object = items[0].value.ptr;
  script_object *so = script_of(object, binding);
  // The pool's environment stands in when the caller gave none. This must come after the parent's
  // constructor, as there is no object to ask before it.
  if (environment == nullptr) environment = object_pool_environment(object);
  so->environment = environment;
  so->server = server;

  status = host_pool_create(&so->state_pool, state_pool_initial, state_pool_increment, 0,
                            environment);
  if (status_failed(status)) {
    // Cleared so that release does not destroy a pool that was never made.
    so->state_pool = nullptr;
    return status;
  }
  // lua_newstate calls script_allocator at once with so as its data, so the pool has to exist by
  // now.
  so->state = lua_newstate(script_allocator, so);
  if (so->state == nullptr) return status_out_of_memory;
  open_script_directory(so);

  lua_State *L = so->state;
  const int top = lua_gettop(L);
  construction c{object, binding->installer, environment, server, status_ok};
  // Opening libraries and setting fields can raise Lua errors, so that work runs protected. A
  // run-time error is logged with name length 0, as message 1136, and the other results are turned
  // into a status.
  int result = lua_cpcall(L, construct_work, &c);
  if (result != 0) {
    status = result == LUA_ERRRUN ? report_script_error(L, environment, 0, 0, nullptr)
                                  : script_lua_status(result);
    lua_settop(L, top);
    return status;
  }
  lua_settop(L, top);
  if (status_failed(c.status)) return c.status;
  items[0] = item_object(attr_out, object);
  return c.status;
}

/* Releases what the instance data holds. */
void release(void *object, method_binding *binding) {
  script_object *so = script_of(object, binding);
  // Sent first, while the Lua state is still open.
  kernel_call_method(object, nullptr, method_debugger_delete, 0, nullptr);
  // Closing the state frees its blocks through script_allocator, which uses state_pool, so the
  // pool may be destroyed only afterwards. The pointers are cleared so that a second pass skips
  // them.
  if (so->state) lua_close(so->state);
  so->state = nullptr;
  if (so->state_pool) host_pool_destroy(so->state_pool);
  so->state_pool = nullptr;
  if (so->script_directory) host_dir_close(so->script_directory);
  so->script_directory = nullptr;
  if (so->chunk_name.capacity > 0) stored_text_free(object_pool(object), so->chunk_name);
  script_free_results(object, so);
  /* A table left by a profiler that stopped itself still holds what it
   * gathered: it is reported and ended too. */
  if (so->profiling_on || so->profile_table) write_profile_report(object, so);
  so->profiling_on = 0;
}

}  // namespace

status_t script_new(void *context, method_binding *binding, int64_t, int64_t count,
                    host_arg_item *items) {
  if (count < 1 || items == nullptr) return status_bad_request;
  return method_barrier([&] { return construct(context, binding, count, items); });
}

status_t script_term(void *object, method_binding *binding, int64_t, int64_t count,
                     host_arg_item *items) {
  method_barrier([&] {
    release(object, binding);
    return status_ok;
  });
  // The parent's term has a barrier of its own and runs whatever status the release gave. Both
  // results are dropped, and the caller gets status_ok.
  method_barrier([&] {
    return kernel_call_parent(object, binding, method_term, static_cast<int32_t>(count), items);
  });
  return status_ok;
}

// Lua calls this for every block. A new size of 0 frees, an old block with a size is resized, and
// the rest is a fresh allocation. A null return for a nonzero size makes Lua raise its memory
// error.
void *script_allocator(void *ud, void *block, size_t old_size, size_t new_size) {
  auto so = static_cast<script_object *>(ud);
  /* Sizes travel to the pool as signed 32-bit values: a larger one cannot
   * be asked for. */
  if (new_size > static_cast<size_t>(INT32_MAX)) return nullptr;
  // An old size above INT32_MAX can turn negative in the cast; the free below then passes
  // pool_size_unknown.
  const int64_t old_bytes = static_cast<int32_t>(old_size);
  if (new_size != 0) {
    if (old_size != 0 && block != nullptr)
      return host_pool_realloc(so->state_pool, block, old_bytes, static_cast<int64_t>(new_size), 0);
    return pool_allocate(so->state_pool, static_cast<int64_t>(new_size), pool_state_block);
  }
  if (block != nullptr)
    pool_free(so->state_pool, block, old_bytes, old_bytes < 0 ? pool_size_unknown : 0);
  return nullptr;
}

}  // namespace vek
