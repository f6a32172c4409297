/*
 * The library vekxhl over the host's libref services.
 */
#include "script/lib/vekxhl.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "host/member_stream.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/lib/method_metatable.h"
#include "script/script_messages.h"

namespace vek {

namespace {

constexpr char libref_meta[] = "vek.lua.xhl.libname.meta";
constexpr uint32_t condition_mask = 0x803FFFFFu;
constexpr uint32_t condition_end = 0x801u;
constexpr uint32_t condition_not_assigned = 0x80003806u;
constexpr size_t name_length = 8;

struct libref_object_record {
  char name[name_length];
  uint64_t level_list;
  uint64_t level_cursor;
  uint8_t owned;
};

struct letter_bit {
  char letter;
  uint32_t bit;
};
constexpr letter_bit assign_letters[] = {
    {'c', 0x1}, {'l', 0x100}, {'r', 0x1000}, {'s', 0x10}, {'t', 0x8000},
};
constexpr letter_bit flag_letters[] = {{'s', 0x10}, {'r', 0x1000}, {'t', 0x8000}, {'c', 0x1}};

uint32_t condition(status_t status) { return static_cast<uint32_t>(status) & condition_mask; }

int push_failure(lua_State *L, status_t status) {
  lua_pushnil(L);
  push_host_message(L, status);
  return 2;
}

void name_field(lua_State *L, int index, char *field) {
  size_t length = 0;
  const char *text = luaL_checklstring(L, index, &length);
  std::memset(field, ' ', name_length);
  std::memcpy(field, text, length < name_length ? length : name_length);
}

/* A name field lower-cased without its trailing blanks. */
void push_name(lua_State *L, const char *field) {
  char copy[name_length];
  std::memcpy(copy, field, name_length);
  size_t n = name_length;
  while (n > 0 && (copy[n - 1] == ' ' || copy[n - 1] == '\0')) --n;
  host_lowercase_in_place(copy, static_cast<int32_t>(n));
  lua_pushlstring(L, copy, n);
}

void push_info_table(lua_State *L, const libref_info_record &r) {
  lua_newtable(L);
  push_name(L, r.name);
  lua_setfield(L, -2, "libname");
  push_name(L, r.engine);
  lua_setfield(L, -2, "engine");
  push_name(L, r.format);
  lua_setfield(L, -2, "format");
  lua_pushlstring(L, r.physical_name ? r.physical_name : "",
                  r.physical_name ? static_cast<size_t>(r.physical_length) : 0);
  lua_setfield(L, -2, "physical_name");
  if (r.attributes & libref_concatenated) {
    lua_pushinteger(L, r.levels);
    lua_setfield(L, -2, "levels");
  }
  char flags[std::size(flag_letters) + 1];
  size_t n = 0;
  for (const letter_bit &f : flag_letters)
    if (r.attributes & f.bit) flags[n++] = f.letter;
  lua_pushlstring(L, flags, n);
  lua_setfield(L, -2, "flags");
}

libref_object_record *check_libref(lua_State *L, int index) {
  return static_cast<libref_object_record *>(luaL_checkudata(L, index, libref_meta));
}

status_t info_of(lua_State *L, const libref_object_record *ref, libref_info_record *record) {
  std::memset(record, 0, sizeof *record);
  std::memcpy(record->name, ref->name, name_length);
  return host_libref_info(state_environment(L), record);
}

void push_object(lua_State *L, const char *name, bool owned) {
  auto ref = static_cast<libref_object_record *>(lua_newuserdata(L, sizeof(libref_object_record)));
  std::memset(ref, 0, sizeof *ref);
  std::memcpy(ref->name, name, name_length);
  ref->owned = owned ? 1 : 0;
  luaL_getmetatable(L, libref_meta);
  lua_setmetatable(L, -2);
}

bool names_something(const libref_object_record *ref) {
  return ref->name[0] != ' ' && ref->name[0] != '\0';
}

int hl_new(lua_State *L) {
  char name[name_length];
  name_field(L, 1, name);
  libref_info_record record{};
  std::memcpy(record.name, name, name_length);
  status_t status = host_libref_info(state_environment(L), &record);
  if (condition(status) == condition_not_assigned) return push_failure(L, status);
  push_object(L, name, false);
  return 1;
}

int hl_assign(lua_State *L) {
  char name[name_length];
  name_field(L, 1, name);
  size_t path_length = 0, letters_length = 0;
  const char *path = luaL_checklstring(L, 2, &path_length);
  const char *letters = luaL_optlstring(L, 3, "", &letters_length);
  uint32_t bits = 0;
  for (size_t i = 0; i < letters_length; ++i)
    for (const letter_bit &l : assign_letters)
      if (letters[i] == l.letter) bits |= l.bit;
  if (path_length > INT32_MAX) luaL_argerror(L, 2, "path too long");
  status_t status = host_libref_assign(state_environment(L), name, "        ", path,
                                       static_cast<int32_t>(path_length), bits, 0);
  if (status_failed(status)) return push_failure(L, status);
  push_object(L, name, true);
  return 1;
}

int names_step(lua_State *L) {
  auto state = static_cast<char *>(lua_touserdata(L, lua_upvalueindex(1)));
  libref_info_record record{};
  status_t status = host_libref_next(state_environment(L), state, &record);
  if (condition(status) == condition_end) {
    lua_pushnil(L);
    return 1;
  }
  if (status_failed(status)) return push_failure(L, status);
  push_info_table(L, record);
  return 1;
}

int hl_names(lua_State *L) {
  auto state = static_cast<char *>(lua_newuserdata(L, name_length));
  std::memset(state, 0, name_length);
  lua_pushcclosure(L, names_step, 1);
  return 1;
}

int ref_info(lua_State *L) {
  libref_info_record record;
  status_t status = info_of(L, check_libref(L, 1), &record);
  if (status_failed(status)) return push_failure(L, status);
  push_info_table(L, record);
  return 1;
}

int level_step(lua_State *L) {
  libref_object_record *ref = check_libref(L, 1);
  libref_info_record record{};
  std::memcpy(record.name, ref->name, name_length);
  status_t status = host_libref_next_level(state_environment(L), &ref->level_cursor, &record);
  if (status_failed(status)) return push_failure(L, status);
  if (condition(status) == condition_end) {
    lua_pushnil(L);
    return 1;
  }
  std::memcpy(record.name, ref->name, name_length);
  push_info_table(L, record);
  return 1;
}

int ref_levels(lua_State *L) {
  libref_object_record *ref = check_libref(L, 1);
  libref_info_record record;
  status_t status = info_of(L, ref, &record);
  if (status_failed(status)) return push_failure(L, status);
  ref->level_list = record.level_list;
  ref->level_cursor = 0;
  lua_pushcfunction(L, level_step);
  lua_pushvalue(L, 1);
  lua_pushboolean(L, 1);
  return 3;
}

int ref_deassign(lua_State *L) {
  libref_object_record *ref = check_libref(L, 1);
  if (names_something(ref)) {
    status_t status = host_libref_deassign(state_environment(L), ref);
    std::memset(ref, 0, sizeof *ref);
    if (status_failed(status)) return push_failure(L, status);
  }
  lua_pushboolean(L, 1);
  return 1;
}

int ref_eq(lua_State *L) {
  libref_info_record a, b;
  status_t status = info_of(L, check_libref(L, 1), &a);
  if (status_failed(status)) return push_failure(L, status);
  status = info_of(L, check_libref(L, 2), &b);
  if (status_failed(status)) return push_failure(L, status);
  lua_pushboolean(L, a.identity == b.identity);
  return 1;
}

int ref_gc(lua_State *L) {
  libref_object_record *ref = check_libref(L, 1);
  if (!ref->owned || !names_something(ref)) return 0;
  status_t status = host_libref_deassign(state_environment(L), ref);
  std::memset(ref, 0, sizeof *ref);
  if (status_failed(status)) host_report_rc(nullptr, status);
  return 0;
}

int ref_tostring(lua_State *L) {
  libref_object_record *ref = check_libref(L, 1);
  push_name(L, ref->name);
  lua_pushfstring(L, "%s (libname)", lua_tostring(L, -1));
  return 1;
}

const luaL_Reg methods[] = {
    {"__gc", ref_gc},     {"__tostring", ref_tostring}, {"__eq", ref_eq},
    {"info", ref_info},   {"levels", ref_levels},       {"deassign", ref_deassign},
    {nullptr, nullptr},
};

const luaL_Reg functions[] = {
    {"new", hl_new}, {"assign", hl_assign}, {"names", hl_names}, {nullptr, nullptr},
};

}  // namespace

int luaopen_vekxhl(lua_State *L) {
  register_method_metatable(L, libref_meta, methods);
  luaL_register(L, "vekxhl", functions);
  return 1;
}

}  // namespace vek
