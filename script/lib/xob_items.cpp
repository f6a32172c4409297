/*
 * Script values to host items and back.
 */
#include "script/lib/xob_items.h"

#include <algorithm>
#include <cstring>

#include "frame/globals.h"
#include "frame/kernel_text.h"
#include "host/host_vector.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/host_pool.h"
#include "script/lib/xob_bind.h"
#include "script/lib/xob_key.h"
#include "script/script_messages.h"
#include "script/script_values.h"

namespace vek {

namespace {

constexpr uint32_t pool_item_array = 0x2002;
constexpr int64_t item_count_limit = INT32_MAX;
constexpr int stack_room = 8;

[[noreturn]] void unconvertible_value(lua_State *L) {
  luaL_error(L, "don't know how to convert Lua data type to XOB type");
  __builtin_unreachable();
}

int32_t host_length(size_t length) {
  return length > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(length);
}

/* A text item's length: a longer string cannot travel in one item. */
uint16_t text_length(lua_State *L, size_t length) {
  if (length > UINT16_MAX)
    luaL_error(L, "string too long for a host item (%d bytes, at most %d)", host_length(length),
               static_cast<int>(UINT16_MAX));
  return static_cast<uint16_t>(length);
}

struct parsed_key {
  xob_key_mode mode = xob_key_mode::in;
  bool as_double = false;
  uint16_t id = 0;
};

/* The item a string key names: its mode, number kind and id. */
parsed_key parse_key(lua_State *L, int key) {
  size_t raw_length = 0;
  const char *name = lua_tolstring(L, key, &raw_length);
  parsed_key parsed;
  const xob_key_form form = read_xob_key_form(name, host_length(raw_length));
  parsed.mode = form.mode;
  parsed.as_double = form.as_double;
  name = form.name;
  const int32_t length = form.length;
  const uint8_t letters = char_class_upper | char_class_lower;
  if (length == 0 || (session_class_table()[static_cast<uint8_t>(*name)] & letters) == 0)
    return parsed;
  int32_t id = host_object_name_to_id(name, length);
  if (id < 0 || id > UINT16_MAX) luaL_error(L, "invalid table key '%s'", name);
  parsed.id = static_cast<uint16_t>(id);
  return parsed;
}

/* An in-out text: a copy from the pool that the method may change. */
void *copy_text(lua_State *L, xob_item_array &array, xob_owned &owned, const char *text,
                uint16_t length) {
  int64_t size = std::max<int64_t>(length, 1);
  void *copy = pool_allocate(array.pool(), size, pool_text_block);
  if (copy == nullptr) raise_host_message(L, nullptr, status_out_of_memory);
  std::memcpy(copy, text, length);
  owned.copy = copy;
  owned.copy_size = size;
  return copy;
}

/* The item of the value at index: positional, or a table value under a key
 * of the given id, number kind and mode (in or in-out). */
void item_from_value(lua_State *L, int index, int argument, const parsed_key &key,
                     xob_item_array &array, int32_t slot) {
  host_arg_item &item = array.item(slot);
  xob_owned &owned = array.owned(slot);
  item.id = key.id;
  switch (lua_type(L, index)) {
    case LUA_TNIL:
      item = host_arg_item{};
      break;
    case LUA_TBOOLEAN:
      item.type = item_type_boolean;
      item.value.counted.boolean = lua_toboolean(L, index) ? 1u : 0u;
      break;
    case LUA_TNUMBER:
      if (key.as_double) {
        item.type = item_type_double;
        item.value.d = lua_tonumber(L, index);
      } else {
        item.type = item_type_int;
        item.value.i = static_cast<int32_t>(lua_tointeger(L, index));
      }
      break;
    case LUA_TSTRING: {
      size_t raw_length = 0;
      const char *text = lua_tolstring(L, index, &raw_length);
      uint16_t length = text_length(L, raw_length);
      item.type = item_type_text;
      item.value.counted.length = length;
      item.pointer = key.mode == xob_key_mode::in_out ? copy_text(L, array, owned, text, length)
                                                      : const_cast<char *>(text);
      break;
    }
    case LUA_TFUNCTION:
      luaL_checkstack(L, 1, "no room to convert the arguments");
      lua_pushvalue(L, index);
      owned.reference = luaL_ref(L, LUA_REGISTRYINDEX);
      item.type = item_type_function_ref;
      item.value.i = owned.reference;
      break;
    case LUA_TUSERDATA:
      item.type = item_type_object;
      item.value.ptr = xob_object_at(L, index, argument);
      break;
    default:
      unconvertible_value(L);
  }
}

/* An out item: the id and the type the table's value shows, no value. */
void out_item(lua_State *L, int index, const parsed_key &key, host_arg_item &item) {
  item.id = key.id;
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: item.type = item_type_boolean; break;
    case LUA_TNUMBER: item.type = key.as_double ? item_type_double : item_type_int; break;
    case LUA_TSTRING: item.type = item_type_text; break;
    default: unconvertible_value(L);
  }
}

/* The item of the pair on top of the stack (key at -2, value at -1). */
void item_from_pair(lua_State *L, int table, xob_item_array &array, int32_t slot) {
  host_arg_item &item = array.item(slot);
  int key = lua_gettop(L) - 1;
  int value = key + 1;
  parsed_key parsed;
  switch (lua_type(L, key)) {
    case LUA_TNUMBER: break;
    case LUA_TSTRING: parsed = parse_key(L, key); break;
    default:
      luaL_error(L, "invalid table key type (expected string or number, got %s)",
                 luaL_typename(L, key));
  }
  array.owned(slot).mode = parsed.mode;
  if (parsed.mode == xob_key_mode::out)
    out_item(L, value, parsed, item);
  else
    item_from_value(L, value, table, parsed, array, slot);
}

}  // namespace

/* ---- the item array ---- */

xob_item_array::~xob_item_array() {
  /* Last first, so that the free list hands the references out again in
   * the order they were taken. */
  for (int32_t i = count_ - 1; i >= 0; --i) {
    xob_owned &o = owned_[i];
    if (o.reference != LUA_NOREF && o.reference != LUA_REFNIL)
      luaL_unref(L_, LUA_REGISTRYINDEX, o.reference);
    if (o.copy != nullptr) pool_free(pool_, o.copy, o.copy_size, 0);
  }
  if (allocated_owned_) {
    void *ud = nullptr;
    lua_Alloc alloc = lua_getallocf(L_, &ud);
    alloc(ud, owned_, sizeof(xob_owned) * static_cast<size_t>(count_), 0);
  }
  if (pooled_items_) pool_free(pool_, items_, int64_t{count_} * sizeof(host_arg_item), 0);
}

bool xob_item_array::reserve(int64_t count, int32_t inline_limit) {
  if (count < 0 || count > item_count_limit) return false;
  host_arg_item *items = inline_items_;
  xob_owned *owned = inline_owned_;
  size_t n = static_cast<size_t>(count);
  if (count > std::min(inline_limit, inline_capacity)) {
    items = static_cast<host_arg_item *>(
        pool_allocate(pool_, count * int64_t{sizeof(host_arg_item)}, pool_item_array));
    if (items == nullptr) return false;
    void *ud = nullptr;
    lua_Alloc alloc = lua_getallocf(L_, &ud);
    owned = static_cast<xob_owned *>(alloc(ud, nullptr, 0, sizeof(xob_owned) * n));
    if (owned == nullptr) {
      pool_free(pool_, items, count * int64_t{sizeof(host_arg_item)}, 0);
      return false;
    }
    pooled_items_ = true;
    allocated_owned_ = true;
  }
  std::memset(static_cast<void *>(items), 0, sizeof(host_arg_item) * n);
  for (size_t i = 0; i < n; ++i) owned[i] = xob_owned{LUA_NOREF, xob_key_mode::in, nullptr, 0};
  items_ = items;
  owned_ = owned;
  count_ = static_cast<int32_t>(count);
  return true;
}

host_arg_item &xob_item_array::item(int32_t index) {
  if (index < 0 || index >= count_)
    luaL_error(L_, "an argument table changed while its items were made");
  return items_[index];
}

void xob_seat_reference_list(lua_State *L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, 0);
  bool seated = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (seated) return;
  lua_pushinteger(L, 0);
  lua_rawseti(L, LUA_REGISTRYINDEX, 0);
}

/* ---- script values to items ---- */

int64_t xob_count_items(lua_State *L, int first, int top) {
  int64_t count = 0;
  for (int arg = first; arg <= top; ++arg) {
    if (lua_type(L, arg) != LUA_TTABLE) {
      ++count;
      continue;
    }
    luaL_checkstack(L, stack_room, "no room to count the arguments");
    lua_pushnil(L);
    while (lua_next(L, arg) != 0) {
      ++count;
      lua_pop(L, 1);
    }
  }
  return count;
}

void xob_items_from_values(lua_State *L, int first, int top, xob_item_array &array, int32_t at) {
  int32_t slot = at;
  static const parsed_key positional;
  for (int arg = first; arg <= top; ++arg) {
    if (lua_type(L, arg) != LUA_TTABLE) {
      item_from_value(L, arg, arg, positional, array, slot++);
      continue;
    }
    luaL_checkstack(L, stack_room, "no room to convert the arguments");
    lua_pushnil(L);
    while (lua_next(L, arg) != 0) {
      item_from_pair(L, arg, array, slot++);
      lua_pop(L, 1);
    }
  }
}

/* ---- items to script values ---- */

void xob_push_item(lua_State *L, const host_arg_item &item, xob_ownership ownership) {
  luaL_checkstack(L, 3, "no room for a result");
  switch (item_type_canonical(item.type)) {
    case 0:
      lua_pushnil(L);
      break;
    case item_type_int:
      lua_pushinteger(L, item.value.i);
      break;
    case item_type_double:
      if (double_is_missing(item.value.d))
        lua_pushnil(L);
      else
        lua_pushnumber(L, item.value.d);
      break;
    case item_type_object:
      if (item.value.ptr == nullptr)
        lua_pushnil(L);
      else
        xob_push_object(L, item.value.ptr, ownership);
      break;
    case item_type_boolean:
      lua_pushboolean(L, (item.value.counted.boolean & 0xFFu) != 0);
      break;
    case item_type_pointer:
      if (item.value.ptr == nullptr)
        lua_pushnil(L);
      else
        lua_pushlightuserdata(L, item.value.ptr);
      break;
    case item_type_text:
      if (item.pointer == nullptr)
        lua_pushliteral(L, "");
      else
        lua_pushlstring(L, static_cast<const char *>(item.pointer), item.value.counted.length);
      break;
    default:
      luaL_error(L, "don't know how to convert XOB type to Lua type");
  }
}

void xob_copy_back(lua_State *L, int first, int top, xob_item_array &array, int32_t at) {
  int32_t slot = at;
  for (int arg = first; arg <= top; ++arg) {
    if (lua_type(L, arg) != LUA_TTABLE) {
      ++slot;
      continue;
    }
    luaL_checkstack(L, stack_room, "no room to copy results back");
    lua_pushnil(L);
    while (lua_next(L, arg) != 0) {
      if (slot >= array.count()) {
        lua_pop(L, 2);
        return;
      }
      if (array.owned(slot).mode != xob_key_mode::in) {
        lua_pushvalue(L, -2);
        /* An object a method gives back (an iterator, say) is handed over. */
        xob_push_item(L, array.items()[slot], xob_ownership::handed);
        lua_rawset(L, arg);
      }
      ++slot;
      lua_pop(L, 1);
    }
  }
}

}  // namespace vek
