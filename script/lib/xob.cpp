/*
 * The library xob: binding host objects, creating them through the class
 * manager, reading their attributes by name, and their text and equality.
 * Method calls by name live in xob_call.cpp, the conversions in
 * xob_items.cpp.
 *
 * A failing host call never raises: the script gets nil and the host's
 * text.  Faults in the script's own values raise errors.  Which objects a
 * script may end, and when the objects it made end, is the business of
 * xob_objects.cpp.
 */
#include "script/lib/xob.h"

#include <algorithm>
#include <cstring>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/lib/xob_bind.h"
#include "script/lib/xob_call.h"
#include "script/lib/xob_items.h"
#include "script/script_keys.h"

namespace vek {

namespace {

/* Items new_inst passes besides the converted arguments. */
constexpr int32_t creation_items = 4;
constexpr int64_t creation_argument_limit = 10;
constexpr int32_t attribute_name_limit = 10;
/* Longest attribute name gets gives as a key. */
constexpr int32_t key_name_limit = 256;

/* Pushes the lower-case host name of id (empty when it has none). */
void push_id_name(lua_State *L, uint32_t id) {
  const char *name = nullptr;
  int32_t length = host_object_id_to_name(id, &name);
  if (name == nullptr || length < 0) length = 0;
  length = std::min(length, key_name_limit);
  char buffer[key_name_limit];
  std::memcpy(buffer, name, static_cast<size_t>(length));
  host_lowercase_in_place(buffer, length);
  lua_pushlstring(L, buffer, static_cast<size_t>(length));
}

/* ---- the library table ---- */

int xob_bind(lua_State *L) {
  /* The last argument is the one bound. */
  if (lua_gettop(L) > 1) {
    lua_replace(L, 1);
    lua_settop(L, 1);
  }
  xob_bind_value(L, 1);
  return 1;
}

int bind_registry_value(lua_State *L, const char *key) {
  lua_settop(L, 0);
  lua_getfield(L, LUA_REGISTRYINDEX, key);
  xob_bind_value(L, 1);
  return 1;
}

int xob_classman(lua_State *L) { return bind_registry_value(L, registry_class_manager_key); }

int xob_qel_server(lua_State *L) { return bind_registry_value(L, registry_server_key); }

int xob_new_inst(lua_State *L) {
  int top = lua_gettop(L);
  if (top == 0)
    luaL_error(L, "in function 'new_inst': wrong number of arguments (expecting 1,  got %d)", 0);
  size_t length = 0;
  const char *name = luaL_checklstring(L, 1, &length);
  const char *dot = static_cast<const char *>(std::memchr(name, '.', length));
  if (length > UINT16_MAX)
    luaL_error(L, "in function 'new_inst': family.class name is too long: %d bytes, at most %d",
               static_cast<int>(std::min<size_t>(length, INT32_MAX)), UINT16_MAX);
  if (dot == nullptr)
    luaL_error(L, "in function 'new_inst': malformed family.class name: '%s'", name);

  void *pool = xob_bridge_pool(L, *xob_checked_pointers(L));
  int64_t arguments = xob_count_items(L, 2, top);
  if (arguments > creation_argument_limit)
    luaL_error(L, "in function 'new_inst': excessive arguments (maximum 10, got %d)",
               static_cast<int>(std::min<int64_t>(arguments, INT32_MAX)));
  void *manager = xob_class_manager(L);

  xob_item_array array(L, pool);
  if (!array.reserve(creation_items + arguments, xob_item_array::inline_capacity))
    return xob_push_failure(L, status_out_of_memory);
  host_arg_item *items = array.items();
  items[0] = item_text(attr_family, name, static_cast<uint16_t>(dot - name));
  items[1] = item_text(attr_class, dot + 1, static_cast<uint16_t>(name + length - dot - 1));
  items[2] = item_object(attr_out, nullptr);
  items[3] = item_pointer(attr_pool, pool);
  xob_items_from_values(L, 2, top, array, creation_items);

  status_t status =
      kernel_call_method(manager, nullptr, method_create_object, array.count(), items);
  if (status_failed(status)) return xob_push_failure(L, status);
  lua_settop(L, 0);
  xob_push_object(L, items[2].value.ptr, xob_ownership::made);
  return 1;
}

/* ---- the metatable ---- */

int xob_gets(lua_State *L) {
  int top = lua_gettop(L);
  if (top < 2 || top > attribute_name_limit + 1)
    luaL_error(L,
               "in function 'gets': wrong number of arguments (expecting 1 to 10 attribute "
               "names,  got %d)",
               top - 1);
  void *object = xob_check_object(L, 1);
  host_arg_item items[attribute_name_limit] = {};
  int32_t count = top - 1;
  for (int32_t i = 0; i < count; ++i) {
    size_t length = 0;
    const char *name = luaL_checklstring(L, i + 2, &length);
    int32_t id = host_object_name_to_id(
        name, static_cast<int32_t>(std::min<size_t>(length, static_cast<size_t>(INT32_MAX))));
    if (id < 0 || id > UINT16_MAX) luaL_error(L, "invalid table key '%s'", name);
    items[i] = item_query(static_cast<uint16_t>(id));
  }

  status_t status = object_call_fixed(object, method_get_attributes, count, items);
  if (status_failed(status)) return xob_push_failure(L, status);

  luaL_checkstack(L, 4, "no room for the attributes");
  lua_createtable(L, 0, count);
  for (int32_t i = 0; i < count; ++i) {
    push_id_name(L, items[i].id);
    /* An attribute's object stays its owner's. */
    xob_push_item(L, items[i], xob_ownership::lent);
    lua_rawset(L, -3);
  }
  return 1;
}

int xob_tostring(lua_State *L) {
  xob_push_class_name(L, xob_check_object(L, 1));
  return 1;
}

int xob_eq(lua_State *L) {
  void *a = xob_check_cell(L, 1)->object;
  void *b = xob_check_cell(L, 2)->object;
  lua_pushboolean(L, a != nullptr && a == b);
  return 1;
}

const luaL_Reg library_functions[] = {
    {"bind", xob_bind},
    {"new_inst", xob_new_inst},
    {"classman", xob_classman},
    {"qel_server", xob_qel_server},
    {nullptr, nullptr},
};

const luaL_Reg meta_functions[] = {
    {"__eq", xob_eq},
    {"__tostring", xob_tostring},
    {"gets", xob_gets},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_xob(lua_State *L) {
  xob_seat_reference_list(L);
  luaL_newmetatable(L, xob_meta_name);
  luaL_register(L, nullptr, meta_functions);
  xob_open_objects(L);
  xob_open_methods(L, lua_gettop(L) - 1, lua_gettop(L));
  lua_pop(L, 2);
  luaL_register(L, "xob", library_functions);
  return 1;
}

}  // namespace vek
