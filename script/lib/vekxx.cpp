/*
 * The library vekxx: its opener, the fileref object and the module
 * functions.  Every host service is asked with the state's environment.
 */
#include "script/lib/vekxx.h"

#include <cstring>

#include "frame/globals.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/lib/method_metatable.h"
#include "script/lib/vekxx_objects.h"
#include "script/script_messages.h"

namespace vek::xx {

namespace {

constexpr uint32_t condition_mask = 0x803FFFFFu;
constexpr uint32_t condition_not_assigned = 0x1004u;

bool not_assigned(status_t status) {
  return (static_cast<uint32_t>(status) & condition_mask) == condition_not_assigned;
}

/* true for 0, false for a warning, nil and the message for a failure. */
int push_answer(lua_State *L, status_t status) {
  if (status_failed(status)) return push_failure(L, status);
  lua_pushboolean(L, status == 0);
  return 1;
}

int32_t length_of(size_t n) { return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n); }

/* ---- module functions ----------------------------------------------- */

int xx_new(lua_State *L) {
  char field[name_length];
  name_field(L, 1, field);
  status_t status = host_fileref_is_assigned(state_environment(L), field);
  if (status_failed(status) || not_assigned(status)) return push_failure(L, status);
  push_fileref(L, field, true);
  return 1;
}

int xx_assign(lua_State *L) {
  size_t path_length = 0;
  const char *path = luaL_optlstring(L, 1, nullptr, &path_length);
  char field[name_length], engine[name_length];
  name_field(L, 2, field);
  name_field(L, 3, engine);
  uppercase_field(engine);
  status_t status =
      host_fileref_assign(state_environment(L), field, path, length_of(path_length), engine);
  if (status_failed(status)) return push_failure(L, status);
  push_fileref(L, field, false);
  return 1;
}

int xx_assignl(lua_State *L) {
  size_t length = 0;
  const char *text = luaL_checklstring(L, 1, &length);
  char field[name_length];
  name_field(L, 2, field);
  status_t status = host_fileref_assign_list(field, state_environment(L), blanks, text,
                                             length_of(length), 0, 0, 1, 0, blanks);
  if (status_failed(status)) return push_failure(L, status);
  push_fileref(L, field, false);
  return 1;
}

int xx_assigned(lua_State *L) {
  char field[name_length];
  name_field(L, 1, field);
  return push_answer(L, host_fileref_is_assigned(state_environment(L), field));
}

int xx_mkdir(lua_State *L) {
  size_t name_length_ = 0, parent_length = 0;
  const char *name = luaL_checklstring(L, 1, &name_length_);
  const char *parent = luaL_optlstring(L, 2, ".", &parent_length);
  char result[path_capacity];
  int32_t length = path_capacity;
  status_t status = host_dir_create(result, &length, parent, length_of(parent_length), name,
                                    length_of(name_length_), 0, state_environment(L));
  if (status_failed(status)) return push_failure(L, status);
  lua_pushlstring(L, result, static_cast<size_t>(length));
  return 1;
}

int xx_rename(lua_State *L) {
  size_t old_length = 0, new_length = 0;
  const char *old_path = luaL_checklstring(L, 1, &old_length);
  const char *new_path = luaL_checklstring(L, 2, &new_length);
  status_t status = host_path_rename(old_path, length_of(old_length), new_path,
                                     length_of(new_length), state_environment(L));
  if (status_failed(status)) return push_failure(L, status);
  lua_pushboolean(L, 1);
  return 1;
}

int xx_delete(lua_State *L) {
  size_t length = 0;
  const char *path = luaL_checklstring(L, 1, &length);
  void *env = state_environment(L);
  char field[name_length + 1] = "        ";
  status_t status = host_fileref_assign(env, field, path, length_of(length), blanks);
  if (status_failed(status)) return push_failure(L, status);
  status = host_file_delete(field, env);
  host_fileref_deassign(env, field);
  return push_answer(L, status);
}

int xx_split(lua_State *L) {
  size_t length = 0;
  const char *path = luaL_checklstring(L, 1, &length);
  char name[path_capacity], dir[path_capacity];
  int32_t name_length_ = path_capacity, dir_length = path_capacity;
  status_t status = host_path_split(name, &name_length_, path, length_of(length), dir, &dir_length);
  if (status_failed(status)) return push_failure(L, status);
  lua_pushlstring(L, dir, static_cast<size_t>(dir_length));
  lua_pushlstring(L, name, static_cast<size_t>(name_length_));
  return 2;
}

int xx_join(lua_State *L) {
  size_t dir_length = 0, name_length_ = 0;
  const char *dir = luaL_checklstring(L, 1, &dir_length);
  const char *name = luaL_checklstring(L, 2, &name_length_);
  char result[path_capacity];
  int32_t length = path_capacity;
  status_t status = host_path_join(result, &length, name, length_of(name_length_), blanks, dir,
                                   length_of(dir_length));
  if (status_failed(status)) return push_failure(L, status);
  lua_pushlstring(L, result, static_cast<size_t>(length));
  return 1;
}

/* ---- fileref methods ------------------------------------------------ */

int fileref_gc(lua_State *L) {
  auto f = static_cast<fileref_object *>(luaL_checkudata(L, 1, fileref_meta));
  if (f->keep_assigned != 0 || released(f->name)) return 0;
  status_t status = host_fileref_deassign(state_environment(L), f->name);
  std::memcpy(f->name, blanks, name_length);
  if (status_failed(status)) host_report_rc(nullptr, status);
  return 0;
}

int fileref_tostring(lua_State *L) {
  return push_described(L, check_fileref(L, 1)->name, "fileref");
}

int fileref_deassign(lua_State *L) {
  fileref_object *f = check_fileref(L, 1);
  if (!released(f->name)) {
    status_t status = host_fileref_deassign(state_environment(L), f->name);
    std::memcpy(f->name, blanks, name_length);
    if (status_failed(status)) return push_failure(L, status);
  }
  lua_pushboolean(L, 1);
  return 1;
}

int fileref_exists(lua_State *L) {
  return push_answer(L, host_fileref_exists(state_environment(L), check_fileref(L, 1)->name));
}

int fileref_delete(lua_State *L) {
  status_t status = host_file_delete(check_fileref(L, 1)->name, state_environment(L));
  if (status_failed(status)) return push_failure(L, status);
  lua_pushboolean(L, 1);
  return 1;
}

int fileref_info(lua_State *L) { return push_file_info(L, nullptr, check_fileref(L, 1)->name); }

const luaL_Reg fileref_methods[] = {
    {"__gc", fileref_gc},         {"__tostring", fileref_tostring},
    {"open", open_file_object},   {"opendir", open_directory_object},
    {"exists", fileref_exists},   {"delete", fileref_delete},
    {"rmdir", remove_tree_of_fileref}, {"info", fileref_info},
    {"deassign", fileref_deassign}, {nullptr, nullptr},
};

const luaL_Reg functions[] = {
    {"new", xx_new},         {"assign", xx_assign}, {"assignl", xx_assignl},
    {"assigned", xx_assigned}, {"mkdir", xx_mkdir}, {"rename", xx_rename},
    {"delete", xx_delete},   {"rmdir", remove_tree_of_path}, {"split", xx_split},
    {"join", xx_join},       {nullptr, nullptr},
};

}  // namespace

void name_field(const char *text, size_t length, char *field) {
  std::memcpy(field, blanks, name_length);
  std::memcpy(field, text, length < name_length ? length : name_length);
}

void name_field(lua_State *L, int index, char *field) {
  size_t length = 0;
  const char *text = luaL_optlstring(L, index, "", &length);
  name_field(text, length, field);
}

void uppercase_field(char *field) {
  if (session_is_multibyte()) {
    host_uppercase_in_place(field, static_cast<int32_t>(name_length));
    return;
  }
  const uint8_t *upper = session_upper_table();
  for (size_t i = 0; i < name_length; ++i)
    field[i] = static_cast<char>(upper[static_cast<uint8_t>(field[i])]);
}

static_assert(sizeof(file_info_record::device_type) == name_length);

size_t field_length(const char *field) {
  size_t n = name_length;
  while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == '\0')) --n;
  return n;
}

void set_device_fields(lua_State *L, const file_info_record &info) {
  lua_pushlstring(L, info.device_type, field_length(info.device_type));
  lua_setfield(L, -2, "devtype");
  lua_pushnumber(L, info.size);
  lua_setfield(L, -2, "filesize");
}

void set_modified_fields(lua_State *L, const file_info_record &info) {
  char text[datetime_text_capacity];
  format_datetime(info.modified, text);
  lua_pushstring(L, text);
  lua_setfield(L, -2, "last_modified");
  lua_pushnumber(L, info.modified);
  lua_setfield(L, -2, "last_modified_dt");
}

int push_failure(lua_State *L, status_t status) {
  lua_pushnil(L);
  push_host_message(L, status);
  return 2;
}

int push_described(lua_State *L, const char *name, const char *word) {
  if (name[0] == ' ') {
    lua_pushfstring(L, "%s (%s)", "(closed/deassigned)", word);
    return 1;
  }
  lua_pushlstring(L, name, field_length(name));
  lua_pushfstring(L, "%s (%s)", lua_tostring(L, -1), word);
  return 1;
}

fileref_object *check_fileref(lua_State *L, int index) {
  return static_cast<fileref_object *>(luaL_checkudata(L, index, fileref_meta));
}

void push_fileref(lua_State *L, const char *name, bool keep_assigned) {
  auto f = static_cast<fileref_object *>(lua_newuserdata(L, sizeof(fileref_object)));
  std::memcpy(f->name, name, name_length);
  f->keep_assigned = keep_assigned ? 1 : 0;
  luaL_getmetatable(L, fileref_meta);
  lua_setmetatable(L, -2);
}

}  // namespace vek::xx

namespace vek {

int luaopen_vekxx(lua_State *L) {
  using namespace xx;
  register_method_metatable(L, fileref_meta, fileref_methods);
  register_file_methods(L, file_meta, false);
  register_directory_methods(L);
  register_file_methods(L, member_meta, true);
  luaL_newmetatable(L, position_meta);
  lua_pop(L, 1);
  luaL_register(L, "vekxx", functions);
  return 1;
}

}  // namespace vek
