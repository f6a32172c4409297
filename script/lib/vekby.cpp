/*
 * The library vekby.  set_byvars keeps a shallow copy of a table as
 * vekby.byvariables, which get and vars read.  title and var_info work
 * inside a tagset, through the output-data object under the registry key
 * "vek.lua.xob.oda": method 3352 fills a title in, and the object of its
 * attribute 4004 answers method 331 for a column.  Outside a tagset title
 * gives its text back and var_info nil.
 */
#include "script/lib/vekby.h"

#include <cstring>

#include "frame/dispatch.h"
#include "frame/kernel_text.h"
#include "host/ids.h"
#include "host/item.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/host_object_check.h"
#include "script/script_keys.h"

namespace vek {

namespace {

constexpr char byvariables_field[] = "byvariables";
constexpr int32_t title_bytes = 512;

/* The library table, the first upvalue of every function. */
void push_library(lua_State *L) { lua_pushvalue(L, lua_upvalueindex(1)); }

/* The tagset's output-data object, or null outside a tagset (or when the
 * registry key no longer holds a host object). */
void *output_data(lua_State *L) {
  lua_getfield(L, LUA_REGISTRYINDEX, registry_output_data_key);
  void *object = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
  lua_pop(L, 1);
  if (object == nullptr || !is_host_object(L, object)) return nullptr;
  return object;
}

int vekby_set_byvars(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_newtable(L);
  lua_pushnil(L);
  while (lua_next(L, 1) != 0) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, 2);
  }
  push_library(L);
  lua_pushvalue(L, 2);
  lua_setfield(L, -2, byvariables_field);
  return 0;
}

int vekby_get(lua_State *L) {
  if (lua_type(L, 1) != LUA_TSTRING) luaL_typerror(L, 1, "string");
  push_library(L);
  lua_getfield(L, -1, byvariables_field);
  /* An ordinary indexed read: before set_byvars it indexes nil and raises. */
  lua_pushvalue(L, 1);
  lua_gettable(L, -2);
  return 1;
}

int vars_next(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  if (lua_next(L, 1) != 0) return 2;
  lua_pushnil(L);
  return 1;
}

int vekby_vars(lua_State *L) {
  lua_pushcfunction(L, vars_next);
  push_library(L);
  lua_getfield(L, -1, byvariables_field);
  lua_remove(L, -2);
  lua_pushnil(L);
  return 3;
}

int vekby_title(lua_State *L) {
  size_t length = 0;
  const char *text = luaL_checklstring(L, 1, &length);
  void *data = output_data(L);
  if (data == nullptr) {
    lua_settop(L, 1);
    return 1;
  }
  char buffer[title_bytes];
  const size_t kept = length < title_bytes ? length : title_bytes;
  std::memcpy(buffer, text, kept);
  std::memset(buffer + kept, ' ', title_bytes - kept);
  host_arg_item item = item_counted(0, item_type_text, buffer, title_bytes);
  if (kernel_call_method(data, nullptr, method_title_text, 1, &item) < 0) {
    lua_settop(L, 1);
    return 1;
  }
  lua_pushlstring(L, buffer, kernel_trimmed_length(buffer, title_bytes));
  return 1;
}

/* Sets field to the text of a host string item when it has one. */
void set_text_field(lua_State *L, const host_arg_item &item, const char *field) {
  if (item.type != item_type_host_string || item.value.ptr == nullptr) return;
  const char *text = nullptr;
  int32_t length = 0;
  if (host_string_text(nullptr, item.value.ptr, &text, &length) < 0 || text == nullptr || length <= 0)
    return;
  lua_pushlstring(L, text, static_cast<size_t>(length));
  lua_setfield(L, -2, field);
}

int nil_result(lua_State *L) {
  lua_pushnil(L);
  return 1;
}

int vekby_var_info(lua_State *L) {
  void *data = output_data(L);
  if (data == nullptr) return nil_result(L);
  host_arg_item request = item_of(attr_column_info_object, item_type_object);
  if (object_call_fixed(data, method_get_attributes, 1, &request) < 0 || request.value.ptr == nullptr)
    return nil_result(L);
  void *columns = request.value.ptr;
  size_t length = 0;
  const char *name = luaL_checklstring(L, 1, &length);
  if (length > UINT16_MAX) return nil_result(L);
  /* The answers start empty, so that none is read that the method did not set. */
  host_arg_item items[6] = {
      item_text(attr_name, name, static_cast<uint16_t>(length)),
      item_of(attr_description, item_type_host_string),
      item_of(attr_column_format, item_type_host_string),
      item_of(attr_column_type, item_type_int),
      item_of(attr_column_number, item_type_int),
      item_of(attr_column_length, item_type_int),
  };
  if (kernel_call_method(columns, nullptr, method_column_info, 6, items) < 0) return nil_result(L);
  lua_createtable(L, 0, 6);
  lua_pushnumber(L, items[4].value.i);
  lua_setfield(L, -2, "col_number");
  set_text_field(L, items[1], "label");
  set_text_field(L, items[2], "format");
  if (items[3].value.i == column_type_numeric) {
    lua_pushliteral(L, "numeric");
    lua_setfield(L, -2, "type");
    lua_pushliteral(L, "D");
    lua_setfield(L, -2, "justification");
  } else {
    lua_pushliteral(L, "character");
    lua_setfield(L, -2, "type");
    lua_pushliteral(L, "B");
    lua_setfield(L, -2, "justification");
    lua_pushnumber(L, items[5].value.i);
    lua_setfield(L, -2, "length");
  }
  return 1;
}

const luaL_Reg functions[] = {
    {"set_byvars", vekby_set_byvars}, {"get", vekby_get},
    {"vars", vekby_vars},             {"title", vekby_title},
    {"var_info", vekby_var_info},     {nullptr, nullptr},
};

}  // namespace

int luaopen_vekby(lua_State *L) {
  luaL_register(L, "vekby", functions);
  /* Each function keeps the library table as its upvalue. */
  for (const luaL_Reg *f = functions; f->name != nullptr; ++f) {
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, f->func, 1);
    lua_setfield(L, -2, f->name);
  }
  return 1;
}

}  // namespace vek
