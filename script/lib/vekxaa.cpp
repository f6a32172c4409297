/*
 * The library vekxaa: the two registry roots and the top, keys by path,
 * and the methods of key objects (script/lib/vekxaa_key.h).  A host
 * failure gives nil and the host's message; argument errors are Lua's.
 */
#include "script/lib/vekxaa.h"

#include <cmath>
#include <cstring>

#include "frame/kernel_text.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/lib/vekxaa_key.h"
#include "script/script_messages.h"

namespace vek {

namespace {

const char *const option_names[] = {"overlay", "useronlyifavailable", nullptr};
const int32_t option_codes[] = {registry_option_overlay, registry_option_user_if_available};

const char *const type_names[] = {"binary", "double", "string", "long", "ulong", nullptr};
const int32_t type_codes[] = {1, 2, 3, 5, 4};

constexpr int32_t type_binary = 1, type_double = 2, type_string = 3, type_ulong = 4, type_long = 5;

int32_t check_option(lua_State *L, int index) {
  return option_codes[luaL_checkoption(L, index, "overlay", option_names)];
}

int failure(lua_State *L, status_t status) {
  lua_pushnil(L);
  push_host_message(L, status);
  return 2;
}

int done(lua_State *L, status_t status) {
  if (status < 0) return failure(L, status);
  lua_pushboolean(L, 1);
  return 1;
}

int32_t host_length(size_t length) { return length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length); }

const char *type_name(int32_t type) {
  switch (type) {
    case type_binary: return "binary";
    case type_double: return "double";
    case type_string: return "string";
    case type_ulong: return "ulong";
    case type_long: return "long";
    default: return nullptr;
  }
}

/* Pushes a value read from the host by its type; an unknown type or a
 * number of the wrong size is nil. */
void push_value(lua_State *L, int32_t type, const char *data, int32_t length) {
  switch (type) {
    case type_binary:
    case type_string:
      lua_pushlstring(L, data, static_cast<size_t>(length));
      return;
    case type_double:
      if (length == 8) {
        double d;
        std::memcpy(&d, data, 8);
        lua_pushnumber(L, d);
        return;
      }
      break;
    case type_ulong:
    case type_long:
      if (length == 4) {
        uint32_t u;
        std::memcpy(&u, data, 4);
        lua_pushnumber(L, type == type_long ? static_cast<double>(static_cast<int32_t>(u))
                                            : static_cast<double>(u));
        return;
      }
      break;
  }
  lua_pushnil(L);
}

int push_named_value(lua_State *L, const char *name, int32_t name_length, int32_t type,
                     const char *data, int32_t data_length) {
  lua_pushlstring(L, name, static_cast<size_t>(name_length));
  push_value(L, type, data, data_length);
  if (const char *t = type_name(type)) lua_pushstring(L, t);
  else lua_pushnil(L);
  return 3;
}

/* ---- listings ---------------------------------------------------------- */

int subkey_iterator(lua_State *L) {
  registry_key_object *key = check_key(L, 1);
  const auto index = static_cast<uint32_t>(lua_tonumber(L, lua_upvalueindex(1)));
  const auto option = static_cast<int32_t>(lua_tonumber(L, lua_upvalueindex(2)));
  growable_buffer &b = key->subkey_names;
  if (!ensure_buffer(key, &b, b.capacity)) return failure(L, status_out_of_memory);
  b.length = b.capacity;
  status_t s = host_registry_enum_key(state_environment(L), key->handle, index, b.pointer,
                                      &b.length, option, 0);
  if (s == status_registry_buffer_too_small) {
    if (!ensure_buffer(key, &b, b.length)) return failure(L, status_out_of_memory);
    b.length = b.capacity;
    s = host_registry_enum_key(state_environment(L), key->handle, index, b.pointer, &b.length,
                               option, 0);
  }
  if (s == status_no_more_subkeys) {
    lua_pushnil(L);
    return 1;
  }
  if (s < 0) return failure(L, s);
  lua_pushnumber(L, index + 1);
  lua_replace(L, lua_upvalueindex(1));
  lua_pushlstring(L, b.pointer, static_cast<size_t>(b.length));
  return 1;
}

int value_iterator(lua_State *L) {
  registry_key_object *key = check_key(L, 1);
  const auto index = static_cast<uint32_t>(lua_tonumber(L, lua_upvalueindex(1)));
  const auto option = static_cast<int32_t>(lua_tonumber(L, lua_upvalueindex(2)));
  growable_buffer &n = key->value_names, &d = key->value_data;
  int32_t type = 0;
  status_t s = status_ok;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool grow = attempt == 1;
    if (!ensure_buffer(key, &n, grow ? n.length : n.capacity) ||
        !ensure_buffer(key, &d, grow ? d.length : d.capacity))
      return failure(L, status_out_of_memory);
    n.length = n.capacity;
    d.length = d.capacity;
    s = host_registry_enum_value(state_environment(L), key->handle, index, n.pointer, &n.length,
                                 &type, d.pointer, &d.length, option, 0);
    if (s != status_registry_buffer_too_small) break;
  }
  if (s == status_no_more_values) {
    lua_pushnil(L);
    return 1;
  }
  if (s < 0) return failure(L, s);
  lua_pushnumber(L, index + 1);
  lua_replace(L, lua_upvalueindex(1));
  return push_named_value(L, n.pointer, n.length, type, d.pointer, d.length);
}

/* Pushes the iterator of a listing with its option; then the key at
 * key_index and "". */
int push_listing(lua_State *L, lua_CFunction iterator, int32_t option, int key_index) {
  lua_pushnumber(L, 0);
  lua_pushnumber(L, option);
  lua_pushcclosure(L, iterator, 2);
  lua_pushvalue(L, key_index);
  lua_pushliteral(L, "");
  return 3;
}

/* ---- key methods --------------------------------------------------------- */

int key_open(lua_State *L) {
  registry_key_object *key = check_key(L, 1);
  size_t length = 0;
  const char *name = luaL_checklstring(L, 2, &length);
  void *pool = key_pool(L);
  uint32_t handle = 0;
  status_t s = host_registry_open_key(state_environment(L), key->handle, name, host_length(length), &handle);
  if (s < 0) return failure(L, s);
  return push_key(L, pool, handle, name, length, true);
}

int key_newkey(lua_State *L) {
  registry_key_object *key = check_key(L, 1);
  size_t length = 0;
  const char *name = luaL_checklstring(L, 2, &length);
  void *pool = key_pool(L);
  uint32_t handle = 0;
  double disposition = 0;
  status_t s = host_registry_create_key(state_environment(L), key->handle, name,
                                        host_length(length), &handle, &disposition, 0);
  if (s < 0) return failure(L, s);
  if (push_key(L, pool, handle, name, length, true) != 1) return 2;
  if (disposition == 1.0) lua_pushliteral(L, "created new key");
  else if (disposition == 2.0) lua_pushliteral(L, "opened existing key");
  else lua_pushnil(L);
  return 2;
}

int key_close(lua_State *L) {
  registry_key_object *key = check_key(L, 1);
  key->owned = 0;
  return done(L, host_registry_close_key(state_environment(L), key->handle));
}

int key_query(lua_State *L) {
  registry_key_object *key = check_key(L, 1);
  const int32_t option = check_option(L, 2);
  int32_t subkeys = 0, values = 0;
  if (status_t s = query_key(L, key, option, &subkeys, &values); s < 0) return failure(L, s);
  lua_pushstring(L, key->key_name ? key->key_name : "");
  lua_pushnumber(L, subkeys);
  lua_pushnumber(L, values);
  return 3;
}

int key_keys(lua_State *L) {
  check_key(L, 1);
  return push_listing(L, subkey_iterator, 0, 1);
}

int key_values(lua_State *L) {
  check_key(L, 1);
  return push_listing(L, value_iterator, check_option(L, 2), 1);
}

int key_value(lua_State *L) {
  registry_key_object *key = check_key(L, 1);
  size_t length = 0;
  const char *name = luaL_checklstring(L, 2, &length);
  const int32_t option = check_option(L, 3);
  if (length > INT32_MAX) return failure(L, status_out_of_memory);
  growable_buffer &n = key->value_names, &d = key->value_data;
  if (!ensure_buffer(key, &n, static_cast<int64_t>(length)) || !ensure_buffer(key, &d, d.capacity))
    return failure(L, status_out_of_memory);
  kernel_move(name, n.pointer, static_cast<int32_t>(length));
  n.length = static_cast<int32_t>(length);
  int32_t type = 0;
  d.length = d.capacity;
  status_t s = host_registry_get_value(state_environment(L), key->handle, n.pointer, n.length,
                                       &type, d.pointer, &d.length, option, 0);
  if (s == status_registry_buffer_too_small) {
    if (!ensure_buffer(key, &d, d.length)) return failure(L, status_out_of_memory);
    d.length = d.capacity;
    s = host_registry_get_value(state_environment(L), key->handle, n.pointer, n.length, &type,
                                d.pointer, &d.length, option, 0);
  }
  if (s < 0) return failure(L, s);
  return push_named_value(L, n.pointer, n.length, type, d.pointer, d.length);
}

/* A 32-bit integer of the type's range, or Lua's argument error. */
uint32_t check_integer32(lua_State *L, int index, bool is_signed) {
  const double n = luaL_checknumber(L, index);
  const double whole = std::trunc(n);
  const double low = is_signed ? -2147483648.0 : 0.0;
  const double high = is_signed ? 2147483647.0 : 4294967295.0;
  if (!(whole >= low && whole <= high))
    luaL_argerror(L, index, lua_pushfstring(L, "%s out of range for %s", lua_tostring(L, index),
                                            is_signed ? "long" : "ulong"));
  return is_signed ? static_cast<uint32_t>(static_cast<int32_t>(whole)) : static_cast<uint32_t>(whole);
}

int key_set(lua_State *L) {
  registry_key_object *key = check_key(L, 1);
  size_t name_length = 0;
  const char *name = luaL_checklstring(L, 2, &name_length);
  int32_t code;
  if (lua_gettop(L) >= 4) {
    code = type_codes[luaL_checkoption(L, 4, nullptr, type_names)];
  } else {
    switch (lua_type(L, 3)) {
      case LUA_TNUMBER: code = type_double; break;
      case LUA_TUSERDATA: code = type_binary; break;
      case LUA_TSTRING: code = type_string; break;
      default:
        return luaL_argerror(L, 3, lua_pushfstring(L, "unsupported type '%s'", luaL_typename(L, 3)));
    }
  }
  const void *data = nullptr;
  size_t length = 0;
  double number = 0;
  uint32_t word = 0;
  switch (code) {
    case type_binary:
      if (lua_type(L, 3) != LUA_TUSERDATA) luaL_typerror(L, 3, "userdata");
      data = lua_touserdata(L, 3);
      length = lua_objlen(L, 3);
      break;
    case type_double:
      number = luaL_checknumber(L, 3);
      data = &number;
      length = sizeof number;
      break;
    case type_string:
      data = luaL_checklstring(L, 3, &length);
      break;
    default:
      word = check_integer32(L, 3, code == type_long);
      data = &word;
      length = sizeof word;
      break;
  }
  if (length > INT32_MAX || name_length > INT32_MAX) return failure(L, status_out_of_memory);
  return done(L, host_registry_set_value(state_environment(L), key->handle, name,
                                         static_cast<int32_t>(name_length), code, data,
                                         static_cast<int32_t>(length), 0));
}

int delete_with(lua_State *L, uint32_t handle, int name_index, bool value) {
  size_t length = 0;
  const char *name = luaL_checklstring(L, name_index, &length);
  void *env = state_environment(L);
  return done(L, value ? host_registry_delete_value(env, handle, name, host_length(length), 0)
                       : host_registry_delete_key(env, handle, name, host_length(length), 0));
}

int key_deletekey(lua_State *L) { return delete_with(L, check_key(L, 1)->handle, 2, false); }
int key_deletevalue(lua_State *L) { return delete_with(L, check_key(L, 1)->handle, 2, true); }

/* ---- library functions ------------------------------------------------------ */

int vekxaa_root(lua_State *L) {
  const char *const roots[] = {"user", "system", nullptr};
  const int which = luaL_checkoption(L, 1, "user", roots);
  return push_key(L, key_pool(L), which == 0 ? 0x3E81u : 1u, roots[which],
                  std::strlen(roots[which]), false);
}

int vekxaa_open(lua_State *L) {
  size_t length = 0;
  const char *path = luaL_checklstring(L, 1, &length);
  void *pool = key_pool(L);
  uint32_t handle = 0;
  status_t s = host_registry_open_key(state_environment(L), 0, path, host_length(length), &handle);
  if (s < 0) return failure(L, s);
  return push_key(L, pool, handle, path, length, true);
}

int vekxaa_keys(lua_State *L) {
  int32_t option = 0;
  if (!lua_isnone(L, 1)) {
    size_t length = 0;
    const char *word = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &length) : nullptr;
    if (word == nullptr || kernel_compare_blank(word, static_cast<int64_t>(length), "overlay", 7) != 0)
      return luaL_error(L, "in function 'keys': bad argument #1, expected \"overlay\"");
    option = registry_option_overlay;
  }
  lua_pushnumber(L, 0);
  lua_pushnumber(L, option);
  lua_pushcclosure(L, subkey_iterator, 2);
  /* The key of the top, or nil and the host's message, then "". */
  push_key(L, key_pool(L), 0, " ", 1, false);
  lua_pushliteral(L, "");
  return 3;
}

int vekxaa_deletekey(lua_State *L) { return delete_with(L, 0, 1, false); }
int vekxaa_deletevalue(lua_State *L) { return delete_with(L, 0, 1, true); }

const luaL_Reg functions[] = {
    {"root", vekxaa_root},           {"open", vekxaa_open},
    {"keys", vekxaa_keys},           {"deletekey", vekxaa_deletekey},
    {"deletevalue", vekxaa_deletevalue}, {nullptr, nullptr},
};

const luaL_Reg methods[] = {
    {"open", key_open},       {"close", key_close},
    {"query", key_query},     {"values", key_values},
    {"keys", key_keys},       {"value", key_value},
    {"set", key_set},         {"newkey", key_newkey},
    {"deletekey", key_deletekey}, {"deletevalue", key_deletevalue},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_vekxaa(lua_State *L) {
  luaL_register(L, "vekxaa", functions);
  luaL_newmetatable(L, registry_key_meta);
  luaL_register(L, nullptr, methods);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, key_gc);
  lua_setfield(L, -2, "__gc");
  lua_pop(L, 1);
  return 1;
}

}  // namespace vek
