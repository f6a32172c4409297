/*
 * Methods of bound host objects by name: the lookup that turns a name into
 * the host's method id and caches one caller per name in the metatable,
 * and the caller that sends the script's arguments as items.
 *
 * The metatable is its own __index, so that a cached caller is found by
 * the table lookup alone; only a name it does not hold yet reaches the
 * lookup, which is the __index of the metatable's own metatable.
 */
#include "script/lib/xob_call.h"

#include <algorithm>

#include "frame/dispatch.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/lib/xob_bind.h"
#include "script/lib/xob_items.h"
#include "script/script_keys.h"
#include "script/script_messages.h"

namespace vek {

namespace {

/* Methods 1 to 6 go through the class record's fixed pairs, every other
 * id through the class chain. */
status_t call_method(void *object, uint32_t id, int32_t count, host_arg_item *items) {
  if (id >= fixed_method_first && id <= fixed_method_last)
    return kernel_call_fixed(object, object_class(object), id, count, items);
  return kernel_call_method(object, nullptr, id, count, items);
}

/* Argument 1 of a caller: a bound host object of this state (its
 * metatable is upvalue 2). */
xob_cell *cell_argument(lua_State *L) {
  xob_cell *cell = xob_cell_at(L, 1, lua_upvalueindex(2));
  if (cell == nullptr) luaL_typerror(L, 1, xob_meta_name);
  return cell;
}

}  // namespace

int xob_push_failure(lua_State *L, status_t status) {
  luaL_checkstack(L, 2, "no room for a message");
  lua_pushnil(L);
  push_host_message(L, status);
  return 2;
}

int xob_method_caller(lua_State *L) {
  auto id = static_cast<uint32_t>(lua_tointeger(L, lua_upvalueindex(1)));
  auto &checked = *static_cast<xob_checked *>(lua_touserdata(L, lua_upvalueindex(3)));
  void *pool = xob_bridge_pool(L, checked, lua_upvalueindex(4));
  xob_cell *cell = cell_argument(L);
  void *object = cell->object;
  if (object == nullptr) luaL_error(L, "NULL object");
  if (id == method_term) xob_check_may_end(L, *cell);

  int top = lua_gettop(L);
  xob_item_array array(L, pool);
  if (!array.reserve(xob_count_items(L, 2, top), xob_call_inline_items))
    return xob_push_failure(L, status_out_of_memory);
  xob_items_from_values(L, 2, top, array, 0);

  status_t status = call_method(object, id, array.count(), array.items());
  /* An object that has ended is not called again through any reference. */
  if (id == method_term && !status_failed(status)) xob_forget(L, *cell);

  xob_copy_back(L, 2, top, array, 0);
  if (status_failed(status)) return xob_push_failure(L, status);
  lua_pushboolean(L, 1);
  return 1;
}

int xob_index(lua_State *L) {
  /* Only the metatable's own lookups come here. */
  if (!lua_rawequal(L, 1, lua_upvalueindex(1))) luaL_typerror(L, 1, xob_meta_name);
  size_t length = 0;
  const char *name = luaL_checklstring(L, 2, &length);
  int32_t id = host_object_name_to_id(
      name, static_cast<int32_t>(std::min<size_t>(length, static_cast<size_t>(INT32_MAX))));
  if (id < 0) luaL_error(L, "unknown method '%s'", name);

  luaL_checkstack(L, 6, "no room to look a method up");
  lua_pushinteger(L, id);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_pushvalue(L, lua_upvalueindex(3));
  lua_pushcclosure(L, xob_method_caller, 4);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, -2);
  lua_rawset(L, 1);
  return 1;
}

void xob_open_methods(lua_State *L, int meta, int checked) {
  luaL_checkstack(L, 6, "no room to open xob");
  lua_pushvalue(L, meta);
  lua_setfield(L, meta, "__index");
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, meta);
  lua_pushvalue(L, checked);
  lua_pushstring(L, global_object_key);
  lua_pushcclosure(L, xob_index, 3);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, meta);
}

}  // namespace vek
