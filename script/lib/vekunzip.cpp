/*
 * The library vekunzip: its opener, the sequential reader and what both
 * readers' opens share.
 */
#include "script/lib/vekunzip.h"

#include <cmath>
#include <cstring>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/services.h"
#include "host/zip.h"
#include "lauxlib.h"
#include "script/lib/method_metatable.h"
#include "script/lib/vekunzip_direct.h"
#include "script/lib/zip_archive.h"
#include "script/script_messages.h"

namespace vek::zipl {

namespace {

constexpr int32_t default_record_length = 32768;

int32_t record_length_option(lua_State *L) {
  if (lua_gettop(L) < 2) return default_record_length;
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_getfield(L, 2, "reclen");
  int32_t length = default_record_length;
  if (lua_type(L, -1) == LUA_TNUMBER) {
    lua_Number n = lua_tonumber(L, -1);
    if (std::isnan(n) || n < 0) length = 0;
    else if (n > 2147483647.0) length = 2147483647;
    else length = static_cast<int32_t>(n);
  } else if (!lua_isnil(L, -1)) {
    luaL_error(L, "record length must be a number, got %s", luaL_typename(L, -1));
  }
  lua_pop(L, 1);
  return length;
}

int unzip_open(lua_State *L) {
  int32_t record_length = record_length_option(L);
  zip_archive_record *a = nullptr;
  void *manager = nullptr;
  if (int failed = open_reader(L, sequential_meta, &a, &manager)) return failed;
  host_arg_item fileref = item_text(attr_fileref, a->fileref, fileref_size);
  status_t s = create_object(manager, "qel", "stream_flatfile", {fileref}, a->environment, &a->bottom);
  if (status_failed(s)) return push_failure(L, s);
  host_arg_item open[2] = {item_of(0, item_type_char), item_int(attr_record_length, record_length)};
  open[0].value.bytes[0] = 'I';
  s = kernel_call_method(a->bottom, nullptr, method_open, 2, open);
  if (status_failed(s)) return push_failure(L, s);
  s = create_object(manager, "utils", "byteinputstream", {item_object(0, a->bottom)}, a->environment, &a->middle);
  if (status_failed(s)) return push_failure(L, s);
  s = create_object(manager, "utils", "zipinputsequence", {item_object(0, a->middle)}, a->environment, &a->top);
  if (status_failed(s)) return push_failure(L, s);
  return 1;
}

zip_archive_record *check_sequential(lua_State *L) { return check_open(L, 1, archive_kind::sequential); }

int entries_step(lua_State *L) {
  zip_archive_record *a = check_sequential(L);
  host_arg_item out = item_object(0, nullptr);
  status_t s = kernel_call_method(a->top, nullptr, method_zip_next_entry, 1, &out);
  a->current = nullptr;
  if (status_failed(s)) raise_host_message(L, a->environment, s);
  if (out.value.ptr == nullptr) {
    lua_pushnil(L);
    return 1;
  }
  host_arg_item name = item_text(attr_name, "", 0);
  s = object_call_fixed(out.value.ptr, method_get_attributes, 1, &name);
  if (status_failed(s)) raise_host_message(L, a->environment, s);
  a->current = out.value.ptr;
  push_entry(L, entry_meta, 1, out.value.ptr, static_cast<const char *>(name.pointer),
             name.pointer ? name.value.counted.length : 0);
  return 1;
}

int sequential_entries(lua_State *L) {
  check_sequential(L);
  lua_pushcfunction(L, entries_step);
  lua_pushvalue(L, 1);
  lua_pushboolean(L, 1);
  return 3;
}

int sequential_read(lua_State *L) { return archive_read(L, check_sequential(L)); }
int sequential_skip(lua_State *L) { return archive_skip(L, check_sequential(L)); }
int sequential_extract_entry(lua_State *L) { return extract_entry(L, check_sequential(L), entry_meta); }
int sequential_extract(lua_State *L) { return extract_named(L, check_sequential(L)); }

const luaL_Reg sequential_methods[] = {
    {"__gc", archive_gc},          {"__tostring", archive_tostring},
    {"close", archive_close},      {"entries", sequential_entries},
    {"extract", sequential_extract}, {"extract_entry", sequential_extract_entry},
    {"read", sequential_read},     {"skip", sequential_skip},
    {nullptr, nullptr},
};

const luaL_Reg functions[] = {{"open", unzip_open}, {"opendir", unzip_opendir}, {nullptr, nullptr}};

}  // namespace

int open_reader(lua_State *L, const char *meta, zip_archive_record **out, void **manager) {
  void *pool = nullptr;
  bridge_of(L, &pool, manager);
  void *env = state_environment(L);
  size_t length = 0;
  const char *path = luaL_checklstring(L, 1, &length);
  char fileref[fileref_size];
  bool generated = false;
  status_t s = path_fileref(env, path, length, fileref, &generated);
  if (status_failed(s)) return push_failure(L, s);
  file_info_record info{};
  s = required_file_info(env, fileref, generated, path, length, &info);
  if (status_failed(s)) {
    push_failure(L, s);
    if (generated) host_fileref_deassign(env, fileref);
    return 2;
  }
  const char *physical = info.path ? info.path : "";
  size_t physical_length = info.path && info.path_length > 0 ? static_cast<size_t>(info.path_length) : 0;
  *out = push_archive(L, meta, env, pool, fileref, generated, physical, physical_length);
  return 0;
}

}  // namespace vek::zipl

namespace vek {

int luaopen_vekunzip(lua_State *L) {
  using namespace zipl;
  register_method_metatable(L, sequential_meta, sequential_methods);
  register_direct_metas(L);
  register_entry_meta(L);
  luaL_register(L, "vekunzip", functions);
  return 1;
}

}  // namespace vek
