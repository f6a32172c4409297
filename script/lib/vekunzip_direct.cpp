/*
 * vekunzip's direct reader: an archive opened as the host's zip file
 * object, its entries listed or found by name, one entry's data open at a
 * time.
 */
#include "script/lib/vekunzip_direct.h"

#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/zip.h"
#include "lauxlib.h"
#include "script/lib/method_metatable.h"
#include "script/lib/zip_archive.h"
#include "script/script_messages.h"

namespace vek::zipl {

namespace {

zip_archive_record *check_direct(lua_State *L) { return check_open(L, 1, archive_kind::direct); }

zip_archive_record *check_entry_open(lua_State *L) {
  zip_archive_record *a = check_direct(L);
  if (a->top == nullptr) luaL_argerror(L, 1, "no open entry in zip file");
  return a;
}

/* Ends the open entry stream, if there is one. */
status_t end_stream(zip_archive_record *a) {
  if (a->top == nullptr) return status_ok;
  status_t s = object_term(a->top);
  if (status_failed(s)) return s;
  a->top = nullptr;
  a->current = nullptr;
  return status_ok;
}

int readdir_step(lua_State *L) {
  check_direct(L);
  void *iterator = lua_touserdata(L, lua_upvalueindex(1));
  void *env = state_environment(L);
  if (iterator == nullptr) {
    lua_pushnil(L);
    return 1;
  }
  host_arg_item at_end = item_of(attr_iter_at_end, item_type_int);
  status_t s = object_call_fixed(iterator, method_get_attributes, 1, &at_end);
  if (status_failed(s)) raise_host_message(L, env, s);
  if (at_end.value.i != 0) {
    object_term(iterator);
    lua_pushlightuserdata(L, nullptr);
    lua_replace(L, lua_upvalueindex(1));
    lua_pushnil(L);
    return 1;
  }
  host_arg_item name = item_text(attr_iter_name, "", 0);
  s = object_call_fixed(iterator, method_get_attributes, 1, &name);
  if (status_failed(s)) raise_host_message(L, env, s);
  host_arg_item value = item_object(attr_iter_value, nullptr);
  s = object_call_fixed(iterator, method_get_attributes, 1, &value);
  if (status_failed(s)) raise_host_message(L, env, s);
  s = kernel_call_method(iterator, nullptr, method_advance, 0, nullptr);
  if (status_failed(s)) raise_host_message(L, env, s);
  push_entry(L, direct_entry_meta, 1, value.value.ptr, static_cast<const char *>(name.pointer),
             name.pointer ? name.value.counted.length : 0);
  return 1;
}

int direct_readdir(lua_State *L) {
  zip_archive_record *a = check_direct(L);
  status_t s = end_stream(a);
  if (status_failed(s)) return push_failure(L, s);
  host_arg_item entries = item_object(attr_zip_entries, nullptr);
  s = object_call_fixed(a->bottom, method_get_attributes, 1, &entries);
  if (status_failed(s)) return push_failure(L, s);
  host_arg_item out = item_object(0, nullptr);
  s = kernel_call_method(entries.value.ptr, nullptr, method_iterate, 1, &out);
  if (status_failed(s)) return push_failure(L, s);
  lua_pushlightuserdata(L, out.value.ptr);
  lua_pushcclosure(L, readdir_step, 1);
  lua_pushvalue(L, 1);
  lua_pushboolean(L, 1);
  return 3;
}

int direct_entry(lua_State *L) {
  zip_archive_record *a = check_direct(L);
  size_t length = 0;
  const char *name = luaL_checklstring(L, 2, &length);
  host_arg_item items[2] = {item_text(0, name, static_cast<uint16_t>(length > UINT16_MAX ? UINT16_MAX : length)),
                            item_object(0, nullptr)};
  status_t s = kernel_call_method(a->bottom, nullptr, method_zip_find_entry, 2, items);
  if (status_failed(s)) raise_host_message(L, a->environment, s);
  if (items[1].value.ptr == nullptr || length > UINT16_MAX) {
    lua_pushnil(L);
    return 1;
  }
  push_entry(L, direct_entry_meta, 1, items[1].value.ptr, name, length);
  return 1;
}

int direct_read(lua_State *L) { return archive_read(L, check_entry_open(L)); }
int direct_skip(lua_State *L) { return archive_skip(L, check_entry_open(L)); }
int direct_extract_entry(lua_State *L) { return extract_entry(L, check_entry_open(L), direct_entry_meta); }
int direct_extract(lua_State *L) { return extract_named(L, check_entry_open(L)); }

int direct_entry_open(lua_State *L) {
  zip_entry_record *e = check_entry(L, 1, direct_entry_meta);
  zip_archive_record *a = entry_archive(L, 1);
  status_t s = end_stream(a);
  if (status_failed(s)) return push_failure(L, s);
  host_arg_item items[2] = {item_object(0, e->entry), item_object(0, nullptr)};
  s = kernel_call_method(a->bottom, nullptr, method_zip_open_entry, 2, items);
  if (status_failed(s)) return push_failure(L, s);
  a->top = items[1].value.ptr;
  a->current = e->entry;
  lua_pushboolean(L, 1);
  return 1;
}

int direct_entry_close(lua_State *L) {
  zip_entry_record *e = check_entry(L, 1, direct_entry_meta);
  zip_archive_record *a = entry_archive(L, 1);
  /* Only the entry's own stream is ended. */
  if (a->current == e->entry) {
    status_t s = end_stream(a);
    if (status_failed(s)) return push_failure(L, s);
  }
  e->entry = nullptr;
  lua_pushboolean(L, 1);
  return 1;
}

const luaL_Reg direct_methods[] = {
    {"__gc", archive_gc},           {"__tostring", archive_tostring},
    {"close", archive_close},       {"entry", direct_entry},
    {"extract", direct_extract},    {"extract_entry", direct_extract_entry},
    {"readdir", direct_readdir},    {"read", direct_read},
    {"skip", direct_skip},          {nullptr, nullptr},
};

const luaL_Reg direct_entry_methods[] = {
    {"__tostring", entry_tostring}, {"close", direct_entry_close},
    {"info", entry_info},           {"open", direct_entry_open},
    {nullptr, nullptr},
};

}  // namespace

int unzip_opendir(lua_State *L) {
  zip_archive_record *a = nullptr;
  void *manager = nullptr;
  if (int failed = open_reader(L, direct_meta, &a, &manager)) return failed;
  host_arg_item fileref = item_text(attr_fileref, a->fileref, fileref_size);
  status_t s = create_object(manager, "utils", "zipFile", {fileref}, a->environment, &a->bottom);
  if (status_failed(s)) return push_failure(L, s);
  return 1;
}

void register_direct_metas(lua_State *L) {
  register_method_metatable(L, direct_meta, direct_methods);
  register_method_metatable(L, direct_entry_meta, direct_entry_methods);
}

}  // namespace vek::zipl
