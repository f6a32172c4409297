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

void *xob_registry_pointer(lua_State *L, const char *key) {
  lua_getfield(L, LUA_REGISTRYINDEX, key);
  void *p = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
  lua_pop(L, 1);
  return p;
}

void xob_push_object(lua_State *L, void *object, xob_ownership ownership) {
  if (object == nullptr) luaL_error(L, "can't bind a NULL object");
  xob_push_cell(L, object, ownership);
}

void xob_bind_value(lua_State *L, int index) {
  if (!lua_islightuserdata(L, index)) luaL_typerror(L, 1, "userdata");
  xob_push_object(L, lua_touserdata(L, index), xob_ownership::lent);
}

xob_cell *xob_check_cell(lua_State *L, int index) {
  return static_cast<xob_cell *>(luaL_checkudata(L, index, xob_meta_name));
}

void *xob_check_object(lua_State *L, int index) {
  void *object = xob_check_cell(L, index)->object;
  if (object == nullptr) luaL_error(L, "NULL object");
  return object;
}

void *xob_object_at(lua_State *L, int index, int argument) {
  luaL_checkstack(L, 2, "no room to convert an object");
  luaL_getmetatable(L, xob_meta_name);
  xob_cell *cell = xob_cell_at(L, index, lua_gettop(L));
  lua_pop(L, 1);
  if (cell != nullptr) return cell->object;
  /* Named after the value, which may lie in a table argument. */
  luaL_argerror(L, argument,
                lua_pushfstring(L, "%s expected, got %s", xob_meta_name, luaL_typename(L, index)));
  return nullptr;
}

void *xob_class_manager(lua_State *L) {
  void *manager = xob_registry_pointer(L, registry_class_manager_key);
  if (manager == nullptr) luaL_error(L, "can't bind a NULL object");
  xob_checked &checked = *xob_checked_pointers(L);
  if (manager == checked.class_manager) return manager;
  if (!is_host_object(L, manager))
    luaL_error(L, "can't bind a pointer that is not a host object");
  checked.class_manager = manager;
  return manager;
}

void *xob_bridge_pool(lua_State *L, xob_checked &checked, int key) {
  if (key == 0) {
    lua_getfield(L, LUA_GLOBALSINDEX, global_object_key);
  } else {
    lua_pushvalue(L, key);
    lua_gettable(L, LUA_GLOBALSINDEX);
  }
  void *object = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
  lua_pop(L, 1);
  if (object != nullptr && object == checked.bridge) return object_pool(object);
  if (object == nullptr || !is_host_object(L, object) || object_pool(object) == nullptr)
    luaL_error(L, "the script object is not reachable through the global '%s'", global_object_key);
  checked.bridge = object;
  return object_pool(object);
}

}  // namespace vek
