/*
 * vekxx file and member objects: opened with mode and record-format
 * letters, read and written record by record with carriage control, noted,
 * pointed, flushed, described and closed.
 */
#include <cstring>
#include <iterator>

#include "frame/globals.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/host_file.h"
#include "script/lib/method_metatable.h"
#include "script/lib/vekxx_objects.h"
#include "script/script_messages.h"

namespace vek::xx {

namespace {

constexpr uint32_t condition_mask = 0x803FFFFFu;
constexpr uint32_t condition_end_of_data = 0x801u;
constexpr uint32_t format_fixed = 0x08, format_carriage = 0x10, format_pad_zero = 0x400;
constexpr uint32_t mode_writes = 0x0E;
constexpr int32_t default_read_length = 1024;

/* A letter and what it does: a first letter sets the whole value, a
 * further one clears and sets bits. */
struct letter_rule {
  char letter;
  bool first;
  uint32_t clear;
  uint32_t set;
};

constexpr letter_rule mode_rules[] = {
    {'r', true, 0, 0x1011}, {'w', true, 0, 0x1012}, {'a', true, 0, 0x1014},
    {'u', true, 0, 0x1018}, {'+', false, 0x10, 0x20}, {'-', false, 0x20, 0x10},
    {'b', false, 0x180, 0x80}, {'f', false, 0x180, 0x100}, {'l', false, 0x1E00, 0x200},
    {'p', false, 0x1E00, 0x400}, {'s', false, 0x1E00, 0x800}, {'o', false, 0x1E00, 0x1000},
};

constexpr letter_rule format_rules[] = {
    {'b', true, 0, 0x002}, {'d', true, 0, 0x001}, {'e', true, 0, 0x001},
    {'f', true, 0, 0x008}, {'n', true, 0, 0x201}, {'p', true, 0, 0x011},
    {'v', true, 0, 0x020}, {'+', false, 0x200, 0x010}, {'-', false, 0x010, 0x200},
    {'r', false, 0x040, 0x080}, {'y', false, 0x080, 0x040}, {'b', false, 0x800, 0x400},
};

template <size_t N>
uint32_t read_letters(lua_State *L, int index, const char *fallback, const letter_rule (&rules)[N],
                      const char *what) {
  size_t length = 0;
  const char *text = luaL_optlstring(L, index, fallback, &length);
  if (length == 0) luaL_error(L, "in function 'open': no %s specifier", what);
  const uint8_t *lower = session_lower_table();
  uint32_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    char c = static_cast<char>(lower[static_cast<uint8_t>(text[i])]);
    const letter_rule *rule = nullptr;
    for (const letter_rule &r : rules)
      if (r.letter == c && r.first == (i == 0)) rule = &r;
    if (rule == nullptr) luaL_error(L, "in function 'open': unknown %s specifier '%c'", what, text[i]);
    value = rule->first ? rule->set : ((value & ~rule->clear) | rule->set);
  }
  return value;
}

const char *meta_of(bool member) { return member ? member_meta : file_meta; }

file_object *check_object(lua_State *L, bool member) {
  return static_cast<file_object *>(luaL_checkudata(L, 1, meta_of(member)));
}

/* The object at 1, a file or a member, open or not. */
file_object *any_object(lua_State *L) {
  void *p = lua_touserdata(L, 1);
  if (p != nullptr && lua_getmetatable(L, 1)) {
    luaL_getmetatable(L, file_meta);
    luaL_getmetatable(L, member_meta);
    bool ours = lua_rawequal(L, -1, -3) || lua_rawequal(L, -2, -3);
    lua_pop(L, 3);
    if (ours) return static_cast<file_object *>(p);
  }
  luaL_typerror(L, 1, file_meta);
  return nullptr;
}

/* The object at 1 (a file or a member), open. */
file_object *open_object(lua_State *L) {
  file_object *f = any_object(L);
  if (f->handle == nullptr) luaL_error(L, "file not open");
  return f;
}

/* Fills the object from the descriptor after a successful open; makes the
 * padding buffer of fixed output and stores it at slot of the table at -1. */
void finish_open(lua_State *L, int object, file_object *f, const file_open_descriptor &d, int slot) {
  f->record_format = d.record_format;
  f->record_length = d.record_length;
  f->mode = d.mode;
  if ((f->record_format & format_fixed) && (f->mode & mode_writes) && f->record_length > 0) {
    f->pad_buffer = static_cast<char *>(lua_newuserdata(L, static_cast<size_t>(f->record_length)));
    lua_rawseti(L, -2, slot);
  }
  lua_setfenv(L, object);
}

int open_common(lua_State *L, bool member) {
  void *env = state_environment(L);
  int first = member ? 3 : 2;
  size_t member_length = 0;
  const char *member_name = member ? luaL_checklstring(L, 2, &member_length) : nullptr;
  file_open_descriptor d{};
  d.mode = read_letters(L, first, "r-o", mode_rules, "mode");
  d.record_format = read_letters(L, first + 1, "n", format_rules, "format");
  d.record_length = static_cast<int32_t>(luaL_optinteger(L, first + 2, 0));

  auto f = static_cast<file_object *>(lua_newuserdata(L, sizeof(file_object)));
  std::memset(f, 0, sizeof *f);
  int object = lua_gettop(L);
  status_t status;
  const char *name;
  if (member) {
    auto dir = static_cast<directory_object *>(luaL_checkudata(L, 1, dir_meta));
    if (dir->handle == nullptr) luaL_error(L, "directory not open");
    name = dir->name;
    status = host_member_open(&f->handle, dir->handle, member_name,
                              static_cast<int32_t>(member_length), blanks, &d);
  } else {
    name = check_fileref(L, 1)->name;
    status = host_file_open(&f->handle, env, name, &d);
  }
  if (status_failed(status)) {
    f->handle = nullptr;
    return push_failure(L, status);
  }
  std::memcpy(f->name, name, name_length);
  lua_newtable(L);
  if (member) {
    lua_getfenv(L, 1);
    lua_rawgeti(L, -1, 1);
    lua_rawseti(L, -3, 1);
    lua_pop(L, 1);
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, 2);
  } else {
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, 1);
  }
  finish_open(L, object, f, d, member ? 3 : 2);
  luaL_getmetatable(L, meta_of(member));
  lua_setmetatable(L, object);
  lua_settop(L, object);
  return 1;
}

int file_read_common(lua_State *L, int32_t max) {
  file_object *f = open_object(L);
  const char *record = nullptr;
  int32_t length = max;
  uint8_t cc = 0;
  status_t status = host_file_read(f->handle, &record, &length, &cc);
  if ((static_cast<uint32_t>(status) & condition_mask) == condition_end_of_data) {
    lua_pushnil(L);
    return 1;
  }
  if (status_failed(status)) return push_failure(L, status);
  if (status != 0) host_report_rc(nullptr, status);
  lua_pushlstring(L, record ? record : "", record ? static_cast<size_t>(length) : 0);
  if (!(f->record_format & format_carriage)) return 1;
  static const char *const shown[] = {" ", "0", "-", "1", "+"};
  lua_pushstring(L, cc < 5 ? shown[cc] : " ");
  return 2;
}

int file_read(lua_State *L) {
  open_object(L);
  lua_Integer n = luaL_optinteger(L, 2, default_read_length);
  if (n < 0 || n > INT32_MAX) luaL_argerror(L, 2, "record length out of range");
  return file_read_common(L, static_cast<int32_t>(n));
}

int lines_step(lua_State *L) { return file_read_common(L, default_read_length); }

int file_lines(lua_State *L) {
  open_object(L);
  lua_pushcfunction(L, lines_step);
  lua_pushvalue(L, 1);
  lua_pushinteger(L, 0);
  return 3;
}

int file_write(lua_State *L) {
  static const char *const controls[] = {" ", "0", "-", "1", "+", "P", "=", nullptr};
  file_object *f = open_object(L);
  size_t length = 0;
  const char *data = luaL_checklstring(L, 2, &length);
  int cc = luaL_checkoption(L, 3, " ", controls);
  const char *out = data;
  size_t out_length = length;
  if ((f->record_format & format_fixed) && f->pad_buffer != nullptr &&
      length != static_cast<size_t>(f->record_length)) {
    size_t keep = length < static_cast<size_t>(f->record_length) ? length : f->record_length;
    std::memcpy(f->pad_buffer, data, keep);
    std::memset(f->pad_buffer + keep, (f->record_format & format_pad_zero) ? 0 : ' ',
                static_cast<size_t>(f->record_length) - keep);
    out = f->pad_buffer;
    out_length = static_cast<size_t>(f->record_length);
  }
  if (out_length > INT32_MAX) luaL_argerror(L, 2, "record too long");
  status_t status = host_file_write(f->handle, out, static_cast<int32_t>(out_length), cc);
  if (status_failed(status)) return push_failure(L, status);
  lua_pushboolean(L, 1);
  return 1;
}

int file_note(lua_State *L) {
  file_object *f = open_object(L);
  if (f->note_size == 0) {
    file_info_record info{};
    status_t status = host_file_info(state_environment(L), f->handle, f->name, info_note_size, &info);
    if (status_failed(status)) return push_failure(L, status);
    f->note_size = info.note_size;
  }
  void *position = lua_newuserdata(L, static_cast<size_t>(f->note_size > 0 ? f->note_size : 0));
  status_t status = host_file_note(f->handle, position);
  if (status_failed(status)) return push_failure(L, status);
  luaL_getmetatable(L, position_meta);
  lua_setmetatable(L, -2);
  return 1;
}

int file_point(lua_State *L) {
  void *position = luaL_checkudata(L, 2, position_meta);
  file_object *f = open_object(L);
  status_t status = host_file_point(f->handle, position);
  if (status_failed(status)) return push_failure(L, status);
  lua_pushboolean(L, 1);
  return 1;
}

int file_flush(lua_State *L) {
  status_t status = host_file_flush(open_object(L)->handle);
  if (status_failed(status)) return push_failure(L, status);
  lua_pushboolean(L, 1);
  return 1;
}

int file_path(lua_State *L) {
  file_object *f = open_object(L);
  file_info_record info{};
  status_t status = host_file_info(state_environment(L), f->handle, f->name, info_path, &info);
  if (status_failed(status)) return push_failure(L, status);
  lua_pushlstring(L, info.path, static_cast<size_t>(info.path_length));
  return 1;
}

int file_info(lua_State *L) { return push_file_info(L, open_object(L)->handle, nullptr); }

int file_tostring(lua_State *L) { return push_described(L, any_object(L)->name, "file"); }

int close_common(lua_State *L, bool member) {
  file_object *f = check_object(L, member);
  if (f->handle == nullptr) luaL_error(L, "file not open");
  lua_newtable(L);
  lua_setfenv(L, 1);
  void *handle = f->handle;
  f->handle = nullptr;
  f->pad_buffer = nullptr;
  std::memcpy(f->name, blanks, name_length);
  status_t status = member ? host_member_close(handle) : host_file_close(handle);
  if (status_failed(status)) return push_failure(L, status);
  lua_pushboolean(L, 1);
  return 1;
}

int file_close(lua_State *L) { return close_common(L, false); }
int member_close(lua_State *L) { return close_common(L, true); }

int file_gc(lua_State *L) {
  file_object *f = check_object(L, false);
  if (f->handle == nullptr) return 0;
  status_t status = host_file_close(f->handle);
  f->handle = nullptr;
  std::memcpy(f->name, blanks, name_length);
  if (status_failed(status)) host_report_rc(nullptr, status);
  return 0;
}

int member_gc(lua_State *L) {
  file_object *f = check_object(L, true);
  if (f->handle == nullptr) return 0;
  status_t status = host_member_close(f->handle);
  f->handle = nullptr;
  if (status_failed(status)) host_report_rc(nullptr, status);
  return 0;
}

/* Renders bits through a table of (mask, value, letters) in order. */
struct rendering {
  uint32_t mask;
  uint32_t value;
  const char *letters;
};

constexpr rendering format_letters[] = {
    {0x2A, 0x08, "f"}, {0x2A, 0x20, "v"}, {0x2A, 0x02, "b"}, {0x210, 0x010, "+"},
    {0x210, 0x200, "-"}, {0x0C0, 0x080, "r"}, {0x0C0, 0x040, "y"}, {0xC00, 0x400, "b"},
    {0xC00, 0x800, "c"},
};
constexpr rendering mode_letters[] = {
    {0x0F, 1, "r"}, {0x0F, 2, "w"}, {0x0F, 4, "a"}, {0x0F, 8, "u"}, {0x30, 0x10, "-"},
    {0x30, 0x20, "+"}, {0x180, 0x080, "b"}, {0x180, 0x100, "f"}, {0x1E00, 0x200, "l"},
    {0x1E00, 0x400, "p"}, {0x1E00, 0x800, "s"}, {0x1E00, 0x1000, "o"},
};

void add_rendered(luaL_Buffer *b, uint32_t bits, const rendering *table, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if ((bits & table[i].mask) == table[i].value) luaL_addstring(b, table[i].letters);
}

void push_format_letters(lua_State *L, uint32_t bits) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  uint32_t first = bits & 0x2A;
  if (first != 0x08 && first != 0x20 && first != 0x02) luaL_addstring(&b, (bits & 1) ? "d" : "?");
  add_rendered(&b, bits, format_letters, std::size(format_letters));
  luaL_pushresult(&b);
}

void push_mode_letters(lua_State *L, uint32_t bits) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  add_rendered(&b, bits, mode_letters, std::size(mode_letters));
  luaL_pushresult(&b);
}

}  // namespace

int open_file_object(lua_State *L) {
  check_fileref(L, 1);
  return open_common(L, false);
}

int open_member_object(lua_State *L) { return open_common(L, true); }

int push_file_info(lua_State *L, void *handle, const char *fileref) {
  file_info_record info{};
  status_t status = host_file_info(state_environment(L), handle, fileref, info_everything, &info);
  if (status_failed(status)) return push_failure(L, status);
  lua_newtable(L);
  lua_pushlstring(L, info.path ? info.path : "", info.path ? static_cast<size_t>(info.path_length) : 0);
  lua_setfield(L, -2, "path");
  push_format_letters(L, info.record_format);
  lua_setfield(L, -2, "recfm");
  lua_pushnumber(L, info.data_length);
  lua_setfield(L, -2, "datalen");
  set_device_fields(L, info);
  push_mode_letters(L, info.mode);
  lua_setfield(L, -2, "mode");
  set_modified_fields(L, info);
  return 1;
}

void register_file_methods(lua_State *L, const char *meta, bool member) {
  const luaL_Reg methods[] = {
      {"__gc", member ? member_gc : file_gc},
      {"__tostring", file_tostring},
      {"read", file_read},
      {"lines", file_lines},
      {"write", file_write},
      {"note", file_note},
      {"path", file_path},
      {"point", file_point},
      {"flush", file_flush},
      {"info", file_info},
      {"close", member ? member_close : file_close},
      {nullptr, nullptr},
  };
  register_method_metatable(L, meta, methods);
}

}  // namespace vek::xx
