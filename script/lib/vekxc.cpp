/*
 * The library vekxc: a member named "lib.name.type" opened as a byte
 * stream with mode letters, read in exact counts through a buffer kept
 * with the stream, written, noted, pointed and closed.
 */
#include "script/lib/vekxc.h"

#include <cstdint>
#include <cstring>

#include "frame/globals.h"
#include "host/member_stream.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/lib/method_metatable.h"
#include "script/lib/vekxc_names.h"
#include "script/script_messages.h"

namespace vek {

namespace {

constexpr char stream_meta[] = "vek.lua.xc.meta";
constexpr uint32_t default_mode = 0x02000008u;
constexpr size_t display_capacity = 52;

struct member_stream_object {
  void *handle;
  char *read_buffer;
  int32_t read_buffer_size;
  char display_name[display_capacity];
};

/* A letter clears bits, then sets one value or, when the mode already has
 * the bits of when, another. */
struct mode_rule {
  char letter;
  uint32_t clear;
  uint32_t when;
  uint32_t set_when;
  uint32_t set;
};

constexpr mode_rule mode_rules[] = {
    {'d', 0x06400000u, 0, 0, 0x04000000u},
    {'k', 0x06400000u, 0, 0, 0x04400000u},
    {'s', 0x06400000u, 0, 0, 0x02000000u},
    {'r', 0x2u, 0x8u, 0x10000008u, 0x1u},
    {'w', 0x1u, 0x8u, 0x80000008u, 0x2u},
    {'u', 0x3u, 0, 0, 0x8u},
};

uint32_t read_mode(lua_State *L, const char *text, size_t length) {
  uint32_t v = 0;
  for (size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c == '+') {
      if (v & 0x1u) v = (v & ~0x1u) | 0x10000008u;
      else if (v & 0x2u) v = (v & ~0x2u) | 0x80000008u;
      else v |= 0x8u;
      continue;
    }
    const mode_rule *rule = nullptr;
    for (const mode_rule &r : mode_rules)
      if (r.letter == c) rule = &r;
    if (rule == nullptr) luaL_argerror(L, 2, ": unknown value in mode string");
    v &= ~rule->clear;
    v |= (rule->when != 0 && (v & rule->when)) ? rule->set_when : rule->set;
  }
  return v == 0 ? default_mode : v;
}

void copy_field(char *field, size_t width, const char *text, size_t length) {
  std::memset(field, ' ', width);
  std::memcpy(field, text, length < width ? length : width);
}

size_t trimmed_length(const char *field, size_t width) {
  while (width > 0 && field[width - 1] == ' ') --width;
  return width;
}

void uppercase(char *text, size_t length) {
  if (session_is_multibyte()) {
    host_uppercase_in_place(text, static_cast<int32_t>(length));
    return;
  }
  const uint8_t *upper = session_upper_table();
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(upper[static_cast<uint8_t>(text[i])]);
}

/* Splits the name at its dots into the block. */
void split_name(lua_State *L, const char *name, size_t length, member_stream_parameters *p) {
  std::memset(p->library, ' ', sizeof p->library);
  std::memset(p->type, ' ', sizeof p->type);
  member_name_parts parts;
  if (!split_member_name(name, length, &parts)) luaL_argerror(L, 1, ": invalid filename");
  if (parts.library != nullptr)
    copy_field(p->library, sizeof p->library, parts.library, parts.library_length);
  if (parts.type != nullptr) {
    copy_field(p->type, sizeof p->type, parts.type, parts.type_length);
    uppercase(p->type, sizeof p->type);
  }
  const char *member = parts.member;
  size_t member_length = parts.member_length;
  if (member_length > sizeof p->member) member_length = sizeof p->member;
  copy_field(p->member, sizeof p->member, member, member_length);
  p->member_length = static_cast<int16_t>(member_length);
}

void make_display_name(member_stream_object *s, const member_stream_parameters &p) {
  size_t n = 0;
  auto add = [&](const char *text, size_t length) {
    if (n + length > display_capacity - 1) length = display_capacity - 1 - n;
    std::memcpy(s->display_name + n, text, length);
    n += length;
  };
  add(p.library, trimmed_length(p.library, sizeof p.library));
  add(".", 1);
  add(p.member, static_cast<size_t>(p.member_length));
  size_t type = trimmed_length(p.type, sizeof p.type);
  if (type > 0) {
    add(".", 1);
    add(p.type, type);
  }
  s->display_name[n] = '\0';
}

int push_failure(lua_State *L, status_t status) {
  lua_pushnil(L);
  push_host_message(L, status);
  return 2;
}

member_stream_object *open_stream(lua_State *L) {
  auto s = static_cast<member_stream_object *>(luaL_checkudata(L, 1, stream_meta));
  if (s->handle == nullptr) luaL_error(L, "stream not open");
  return s;
}

int xc_open(lua_State *L) {
  lua_settop(L, 3);
  member_stream_parameters p{};
  p.mode = default_mode;
  p.one = 1;
  p.environment = state_environment(L);
  if (!lua_isnil(L, 3)) {
    luaL_checktype(L, 3, LUA_TTABLE);
    lua_getfield(L, 3, "bufno");
    if (lua_isnumber(L, -1)) p.buffer_count = static_cast<int32_t>(lua_tointeger(L, -1));
    lua_getfield(L, 3, "bufsize");
    if (lua_isnumber(L, -1)) p.buffer_size = static_cast<int32_t>(lua_tointeger(L, -1));
    lua_pop(L, 2);
  }
  size_t mode_length = 0, name_length = 0;
  const char *mode = luaL_optlstring(L, 2, "", &mode_length);
  p.mode = read_mode(L, mode, mode_length);
  const char *name = luaL_optlstring(L, 1, "", &name_length);
  split_name(L, name, name_length, &p);

  auto s = static_cast<member_stream_object *>(lua_newuserdata(L, sizeof(member_stream_object)));
  std::memset(s, 0, sizeof *s);
  luaL_getmetatable(L, stream_meta);
  lua_setmetatable(L, -2);
  lua_newtable(L);
  lua_setfenv(L, -2);
  status_t status = host_xc_open(&s->handle, &p);
  if (status_failed(status)) {
    s->handle = nullptr;
    return push_failure(L, status);
  }
  s->read_buffer = nullptr;
  s->read_buffer_size = 0;
  make_display_name(s, p);
  return 1;
}

int xc_read(lua_State *L) {
  member_stream_object *s = open_stream(L);
  lua_Number wanted = luaL_checknumber(L, 2);
  if (wanted < 0 || wanted > INT32_MAX) luaL_argerror(L, 2, "byte count out of range");
  int32_t n = static_cast<int32_t>(luaL_checkinteger(L, 2));
  if (n == 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  if (n > s->read_buffer_size) {
    auto buffer = static_cast<char *>(lua_newuserdata(L, static_cast<size_t>(n)));
    if (s->read_buffer != nullptr)
      std::memcpy(buffer, s->read_buffer, static_cast<size_t>(s->read_buffer_size));
    lua_getfenv(L, 1);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, 1);
    lua_pop(L, 2);
    s->read_buffer = buffer;
    s->read_buffer_size = n;
  }
  int32_t got = 0;
  status_t status = host_xc_read(s->handle, s->read_buffer, n, &got);
  if (status != 0 || got <= 0) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushlstring(L, s->read_buffer, static_cast<size_t>(got));
  return 1;
}

int xc_write(lua_State *L) {
  member_stream_object *s = open_stream(L);
  size_t length = 0;
  const char *data = luaL_checklstring(L, 2, &length);
  if (length > INT32_MAX) luaL_argerror(L, 2, "string too long");
  status_t status = host_xc_write(s->handle, data, static_cast<int32_t>(length));
  if (status_failed(status)) return push_failure(L, status);
  lua_pushboolean(L, 1);
  return 1;
}

int xc_note(lua_State *L) {
  member_stream_object *s = open_stream(L);
  int32_t position = 0;
  status_t status = host_xc_note(s->handle, &position);
  if (status_failed(status)) return push_failure(L, status);
  lua_pushinteger(L, position);
  return 1;
}

int xc_point(lua_State *L) {
  member_stream_object *s = open_stream(L);
  lua_Number wanted = luaL_checknumber(L, 2);
  if (wanted < 0 || wanted > INT32_MAX) luaL_argerror(L, 2, "position out of range");
  lua_Integer position = luaL_checkinteger(L, 2);
  status_t status = host_xc_point(s->handle, static_cast<int32_t>(position));
  if (status_failed(status)) return push_failure(L, status);
  lua_pushinteger(L, position);
  return 1;
}

int xc_close(lua_State *L) {
  member_stream_object *s = open_stream(L);
  lua_newtable(L);
  lua_setfenv(L, 1);
  s->read_buffer = nullptr;
  s->read_buffer_size = 0;
  void *handle = s->handle;
  s->handle = nullptr;
  status_t status = host_xc_close(handle, 1);
  if (status_failed(status)) return push_failure(L, status);
  lua_pushboolean(L, 1);
  return 1;
}

int xc_gc(lua_State *L) {
  auto s = static_cast<member_stream_object *>(luaL_checkudata(L, 1, stream_meta));
  if (s->handle != nullptr) {
    host_xc_close(s->handle, 1);
    s->handle = nullptr;
  }
  return 0;
}

int xc_tostring(lua_State *L) {
  auto s = static_cast<member_stream_object *>(luaL_checkudata(L, 1, stream_meta));
  lua_pushstring(L, s->display_name);
  return 1;
}

const luaL_Reg methods[] = {
    {"read", xc_read},   {"write", xc_write}, {"note", xc_note},         {"point", xc_point},
    {"close", xc_close}, {"__gc", xc_gc},     {"__tostring", xc_tostring}, {nullptr, nullptr},
};

const luaL_Reg functions[] = {{"open", xc_open}, {nullptr, nullptr}};

}  // namespace

int luaopen_vekxc(lua_State *L) {
  register_method_metatable(L, stream_meta, methods);
  luaL_register(L, "vekxc", functions);
  return 1;
}

}  // namespace vek
