/*
 * Binding host object pointers, and the checks on bound host objects.
 */
#include "script/lib/xob_bind.h"

#include "host/object.h"
#include "lauxlib.h"
#include "script/host_object_check.h"
#include "script/host_pool.h"
#include "script/script_keys.h"

namespace vek {

namespace {

/* The light userdata under a registry key (null when absent). */
void *registry_pointer(lua_State *L, const char *key) {
  lua_getfield(L, LUA_REGISTRYINDEX, key);
  void *p = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
  lua_pop(L, 1);
  return p;
}

}  // namespace

bool xob_is_host_object(lua_State *L, void *pointer) { return is_host_object(L, pointer); }

void xob_push_object(lua_State *L, void *object) {
  if (object == nullptr) luaL_error(L, "can't bind a NULL object");
  if (!xob_is_host_object(L, object)) luaL_error(L, "can't bind a pointer that is not a host object");
  luaL_checkstack(L, 2, "no room to bind an object");
  auto cell = static_cast<void **>(lua_newuserdata(L, sizeof(void *)));
  *cell = object;
  luaL_getmetatable(L, xob_meta_name);
  lua_setmetatable(L, -2);
}

void xob_bind_value(lua_State *L, int index) {
  if (!lua_islightuserdata(L, index)) luaL_typerror(L, 1, "userdata");
  xob_push_object(L, lua_touserdata(L, index));
}

void **xob_check_cell(lua_State *L, int index) {
  return static_cast<void **>(luaL_checkudata(L, index, xob_meta_name));
}

void *xob_check_object(lua_State *L, int index) {
  void *object = *xob_check_cell(L, index);
  if (object == nullptr) luaL_error(L, "NULL object");
  return object;
}

void *xob_object_at(lua_State *L, int index, int argument) {
  auto cell = static_cast<void **>(lua_touserdata(L, index));
  if (cell != nullptr && lua_getmetatable(L, index)) {
    luaL_getmetatable(L, xob_meta_name);
    bool bound = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    if (bound) return *cell;
  }
  /* Named after the value, which may lie in a table argument. */
  luaL_argerror(L, argument,
                lua_pushfstring(L, "%s expected, got %s", xob_meta_name, luaL_typename(L, index)));
  return nullptr;
}

void *xob_class_manager(lua_State *L) {
  void *manager = registry_pointer(L, registry_class_manager_key);
  if (manager == nullptr) luaL_error(L, "can't bind a NULL object");
  if (!xob_is_host_object(L, manager))
    luaL_error(L, "can't bind a pointer that is not a host object");
  return manager;
}

void *xob_bridge_pool(lua_State *L) {
  lua_getfield(L, LUA_GLOBALSINDEX, global_object_key);
  void *object = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
  lua_pop(L, 1);
  if (object == nullptr || !xob_is_host_object(L, object) || object_pool(object) == nullptr)
    luaL_error(L, "the script object is not reachable through the global '%s'", global_object_key);
  return object_pool(object);
}

}  // namespace vek
