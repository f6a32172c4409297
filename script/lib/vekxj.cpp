/*
 * The library vekxj: get and set of macro variables in the host's macro
 * symbol table.  Each host call runs with the table locked and unlocks it
 * right after, also when it fails; no Lua code runs while the lock is held.
 */
#include "script/lib/vekxj.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "host/item.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/script_messages.h"

namespace vek {

namespace {

/* Modes of the macro value calls: 'N' to get, 'F' to set. */
constexpr int32_t mode_get = 78;
constexpr int32_t mode_set = 70;
constexpr int32_t lock_table = 0;
constexpr int32_t unlock_table = 1;

/* A work area for the host's get calls. */
struct macro_scratch {
  uint8_t bytes[64];
};

/* Holds the symbol table's lock for one host call. */
class table_lock {
 public:
  explicit table_lock(void *table) : table_(table) { host_symtab_lock(table_, lock_table); }
  ~table_lock() { host_symtab_lock(table_, unlock_table); }
  table_lock(const table_lock &) = delete;
  table_lock &operator=(const table_lock &) = delete;

 private:
  void *table_;
};

/* A text the host handed out, given back when it goes out of scope (also
 * when pushing it raises a memory error). */
class host_text {
 public:
  explicit host_text(void *table) : table_(table) {}
  ~host_text() {
    if (text_ != nullptr) host_symtab_free_text(table_, text_);
  }
  host_text(const host_text &) = delete;
  host_text &operator=(const host_text &) = delete;
  char **out() { return &text_; }
  const char *get() const { return text_; }

 private:
  void *table_;
  char *text_ = nullptr;
};

struct name_arg {
  const char *text;
  size_t length;
  int32_t host_length() const {
    return length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
  }
};

/* Pushes head, the name and tail as one string. */
void push_with_name(lua_State *L, const char *head, const name_arg &name, const char *tail = "") {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  luaL_addstring(&b, head);
  luaL_addlstring(&b, name.text, name.length);
  luaL_addstring(&b, tail);
  luaL_pushresult(&b);
}

/* nil and the message for a failed host call. */
int macro_failure(lua_State *L, bool is_set, int32_t result, const name_arg &name) {
  lua_pushnil(L);
  switch (result) {
    case -1:
      if (is_set) push_with_name(L, "in function 'set: bad argument #1: bad macro variable name: ", name);
      else push_with_name(L, "in function 'get': macro variable ", name, " does not exist");
      break;
    case -2:
      if (is_set)
        push_with_name(L, "in function 'set': attempt to %global a variable that is already local: ", name);
      else push_with_name(L, "in function 'get': bad argument #1: bad macro variable name: ", name);
      break;
    case -3:
      push_host_message(L, status_out_of_memory);
      break;
    case -4:
      if (is_set) push_with_name(L, "in function 'set': ", name, " is read-only");
      else lua_pushfstring(L, "in function 'get': error code %d", static_cast<int>(result));
      break;
    case -5:
      if (is_set) push_with_name(L, "in function 'set': XL failure while setting the value of ", name);
      else push_with_name(L, "in function 'get': XL failure while getting the value of ", name);
      break;
    default:
      lua_pushfstring(L, is_set ? "in function 'set': error code %d" : "in function 'get': error code %d",
                      static_cast<int>(result));
      break;
  }
  return 2;
}

name_arg check_name(lua_State *L) {
  name_arg name{};
  name.text = luaL_checklstring(L, 1, &name.length);
  return name;
}

int vekxj_get(lua_State *L) {
  const name_arg name = check_name(L);
  void *table = host_symtab_get();
  macro_scratch scratch{};
  double number = 0;
  int32_t result;
  {
    table_lock lock(table);
    result = host_macro_get_number(table, name.text, name.host_length(), &number, mode_get, &scratch);
  }
  if (result < 0) return macro_failure(L, false, result, name);
  if (std::isfinite(number)) {
    lua_pushnumber(L, number);
    return 1;
  }

  /* Not a finite number: the value is a text. */
  host_text text(table);
  int32_t length = 0;
  {
    table_lock lock(table);
    result = host_macro_get_text(table, name.text, name.host_length(), text.out(), &length, mode_get,
                                 &scratch);
  }
  if (result < 0) return macro_failure(L, false, result, name);
  if (text.get() == nullptr || length < 0) length = 0;
  if (length == 1 && text.get()[0] == '.') lua_pushnil(L);
  else lua_pushlstring(L, text.get() ? text.get() : "", static_cast<size_t>(length));
  return 1;
}

int vekxj_set(lua_State *L) {
  const name_arg name = check_name(L);
  bool as_number = true;
  double number = std::bit_cast<double>(missing_double_bits);
  const char *text = nullptr;
  size_t text_length = 0;
  switch (lua_type(L, 2)) {
    case LUA_TNONE:
    case LUA_TNIL:
      break;
    case LUA_TBOOLEAN:
      number = lua_toboolean(L, 2) ? 1 : 0;
      break;
    case LUA_TNUMBER:
      number = lua_tonumber(L, 2);
      break;
    case LUA_TSTRING:
      as_number = false;
      text = lua_tolstring(L, 2, &text_length);
      break;
    default:
      return luaL_error(L, "in function 'set': bad argument #2: can't assign a %s to a macro variable",
                        luaL_typename(L, 2));
  }
  if (!as_number && text_length > INT32_MAX) return macro_failure(L, true, -5, name);

  void *table = host_symtab_get();
  int32_t result;
  {
    table_lock lock(table);
    result = as_number
                 ? host_macro_set_number(table, name.text, name.host_length(), number, mode_set, nullptr)
                 : host_macro_set_text(table, name.text, name.host_length(), text,
                                       static_cast<int32_t>(text_length), mode_set, nullptr);
  }
  if (result < 0) return macro_failure(L, true, result, name);
  lua_pushvalue(L, lua_gettop(L));
  return 1;
}

const luaL_Reg functions[] = {
    {"set", vekxj_set},
    {"get", vekxj_get},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_vekxj(lua_State *L) {
  luaL_register(L, "vekxj", functions);
  return 1;
}

}  // namespace vek
