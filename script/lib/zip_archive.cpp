/*
 * The archive and entry records of the zip libraries: making them,
 * checking them, closing and collecting archives, entry information,
 * reading and skipping.
 */
#include "script/lib/zip_archive.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "frame/dispatch.h"
#include "frame/globals.h"
#include "host/ids.h"
#include "host/services.h"
#include "host/zip.h"
#include "lauxlib.h"
#include "script/host_object_check.h"
#include "script/host_pool.h"
#include "script/script_keys.h"
#include "script/script_messages.h"

namespace vek::zipl {

namespace {

constexpr char blanks8[] = "        ";

}  // namespace

void bridge_of(lua_State *L, void **pool, void **manager) {
  lua_getfield(L, LUA_GLOBALSINDEX, global_object_key);
  void *bridge = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
  lua_pop(L, 1);
  if (bridge == nullptr || !is_host_object(L, bridge) || object_pool(bridge) == nullptr)
    luaL_error(L, "the script object is not reachable through the global '%s'", global_object_key);
  *pool = object_pool(bridge);
  *manager = class_manager_long(bridge);
}

status_t create_object(void *manager, const char *family, const char *klass,
                       std::initializer_list<host_arg_item> extra, void *env, void **out) {
  std::vector<host_arg_item> items = {item_text(attr_family, family), item_text(attr_class, klass),
                                      item_object(attr_out, nullptr)};
  items.insert(items.end(), extra.begin(), extra.end());
  items.push_back(item_pointer(attr_environment, env));
  status_t status = kernel_call_method(manager, nullptr, method_create_object,
                                       static_cast<int32_t>(items.size()), items.data());
  *out = status_failed(status) ? nullptr : items[2].value.ptr;
  return status;
}

status_t path_fileref(void *env, const char *path, size_t length, char *fileref, bool *generated) {
  *generated = false;
  if (length <= fileref_size) {
    std::memcpy(fileref, blanks8, fileref_size);
    std::memcpy(fileref, path, length);
    if (host_fileref_is_assigned(env, fileref) == 0) return status_ok;
  }
  std::memcpy(fileref, blanks8, fileref_size);
  status_t status = host_fileref_assign(env, fileref, path, static_cast<int32_t>(length > INT32_MAX ? INT32_MAX : length),
                                        blanks8);
  if (status_failed(status)) return status;
  *generated = true;
  return status;
}

status_t required_file_info(void *env, const char *fileref, bool generated, const char *path,
                            size_t length, file_info_record *info) {
  std::memset(info, 0, sizeof *info);
  status_t status = host_file_info(env, nullptr, fileref, info_path_and_type, info);
  if (status_failed(status)) return status;
  bool exists = (info->type_bits & file_type_exists) != 0;
  bool file = (info->type_bits & file_type_file) != 0;
  if (exists && file) return status_ok;
  if (generated) {
    host_set_message_inserts(1, path, static_cast<int64_t>(length));
    return exists ? status_zip_path_not_file : status_zip_path_missing;
  }
  host_set_message_inserts(1, fileref, static_cast<int64_t>(fileref_size));
  return exists ? status_zip_fileref_not_file : status_zip_fileref_missing;
}

zip_archive_record *push_archive(lua_State *L, const char *meta, void *env, void *pool,
                                 const char *fileref, bool generated, const char *path,
                                 size_t path_length) {
  auto a = static_cast<zip_archive_record *>(
      lua_newuserdata(L, offsetof(zip_archive_record, path) + path_length + 1));
  std::memset(a, 0, offsetof(zip_archive_record, path) + path_length + 1);
  a->environment = env;
  a->pool = pool;
  std::memcpy(a->fileref, fileref, fileref_size);
  a->generated = generated ? 1 : 0;
  a->path_length = path_length;
  if (path_length) std::memcpy(a->path, path, path_length);
  luaL_getmetatable(L, meta);
  lua_setmetatable(L, -2);
  return a;
}

archive_kind kind_of(lua_State *L, int index) {
  if (lua_getmetatable(L, index)) {
    luaL_getmetatable(L, direct_meta);
    bool direct = lua_rawequal(L, -1, -2);
    lua_pop(L, 1);
    luaL_getmetatable(L, writer_meta);
    bool writer = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    if (direct) return archive_kind::direct;
    if (writer) return archive_kind::writer;
  }
  return archive_kind::sequential;
}

bool archive_open(const zip_archive_record *a, archive_kind kind) {
  return kind == archive_kind::direct ? a->bottom != nullptr : a->top != nullptr;
}

static const char *meta_of(archive_kind kind) {
  switch (kind) {
    case archive_kind::direct: return direct_meta;
    case archive_kind::writer: return writer_meta;
    default: return sequential_meta;
  }
}

zip_archive_record *check_open(lua_State *L, int index, archive_kind kind) {
  auto a = static_cast<zip_archive_record *>(luaL_checkudata(L, index, meta_of(kind)));
  if (!archive_open(a, kind)) luaL_argerror(L, index, "zip file is closed");
  return a;
}

int push_failure(lua_State *L, status_t status) {
  lua_pushnil(L);
  push_host_message(L, status);
  return 2;
}

zip_entry_record *push_entry(lua_State *L, const char *meta, int archive_index, void *entry,
                             const char *name, size_t length) {
  auto e = static_cast<zip_entry_record *>(
      lua_newuserdata(L, offsetof(zip_entry_record, name) + length + 1));
  std::memset(e, 0, offsetof(zip_entry_record, name) + length + 1);
  e->entry = entry;
  e->name_length = length;
  if (length) std::memcpy(e->name, name, length);
  luaL_getmetatable(L, meta);
  lua_setmetatable(L, -2);
  lua_createtable(L, 1, 0);
  lua_pushvalue(L, archive_index);
  lua_rawseti(L, -2, 1);
  lua_setfenv(L, -2);
  return e;
}

zip_archive_record *entry_archive(lua_State *L, int index) {
  lua_getfenv(L, index);
  lua_rawgeti(L, -1, 1);
  lua_remove(L, -2);
  return static_cast<zip_archive_record *>(lua_touserdata(L, -1));
}

zip_entry_record *check_entry(lua_State *L, int index, const char *meta) {
  auto e = static_cast<zip_entry_record *>(luaL_checkudata(L, index, meta));
  bool open = e->entry != nullptr;
  if (open) {
    /* The host entry objects end with their archive. */
    zip_archive_record *a = entry_archive(L, index);
    archive_kind kind = a ? kind_of(L, lua_gettop(L)) : archive_kind::sequential;
    open = a != nullptr && archive_open(a, kind);
    lua_pop(L, 1);
  }
  if (!open) luaL_argerror(L, index, "zip entry is closed");
  return e;
}

bool grow_buffer(zip_archive_record *a, uint64_t size) {
  if (size <= a->buffer_size && a->buffer != nullptr) return true;
  if (a->buffer) pool_free(a->pool, a->buffer, static_cast<int64_t>(a->buffer_size), pool_state_block);
  a->buffer = nullptr;
  a->buffer_size = 0;
  uint64_t rounded = (size + 1023) / 1024 * 1024;
  if (rounded == 0) rounded = 1024;
  a->buffer = pool_allocate(a->pool, static_cast<int64_t>(rounded), pool_state_block);
  if (a->buffer == nullptr) return false;
  a->buffer_size = rounded;
  return true;
}

namespace {

void release_buffer(zip_archive_record *a) {
  if (a->buffer) pool_free(a->pool, a->buffer, static_cast<int64_t>(a->buffer_size), pool_state_block);
  a->buffer = nullptr;
  a->buffer_size = 0;
}

/* zip_release_archive: strict stops at the first failure. */
status_t release(zip_archive_record *a, bool strict) {
  release_buffer(a);
  a->current = nullptr;
  if (a->top) {
    status_t s = kernel_call_method(a->top, nullptr, method_close, 0, nullptr);
    if (strict && status_failed(s)) return s;
    s = object_term(a->top);
    if (strict && status_failed(s)) return s;
    a->top = nullptr;
  }
  for (void **object : {&a->middle, &a->bottom}) {
    if (*object == nullptr) continue;
    status_t s = object_term(*object);
    if (strict && status_failed(s)) return s;
    *object = nullptr;
  }
  if (a->generated) {
    host_fileref_deassign(a->environment, a->fileref);
    a->generated = 0;
  }
  return status_ok;
}

}  // namespace

int archive_close(lua_State *L) {
  zip_archive_record *a = check_open(L, 1, kind_of(L, 1));
  status_t s = release(a, true);
  if (status_failed(s)) return push_failure(L, s);
  lua_pushboolean(L, 1);
  return 1;
}

int archive_gc(lua_State *L) {
  auto a = static_cast<zip_archive_record *>(lua_touserdata(L, 1));
  if (a != nullptr) release(a, false);
  return 0;
}

int archive_tostring(lua_State *L) {
  auto a = static_cast<zip_archive_record *>(lua_touserdata(L, 1));
  lua_pushlstring(L, a->path, a->path_length);
  return 1;
}

int archive_read(lua_State *L, zip_archive_record *a) {
  lua_Number wanted = luaL_optnumber(L, 2, default_count);
  if (!(wanted >= 0 && wanted <= 2147483647.0)) luaL_argerror(L, 2, "byte count must be 0 to 2147483647");
  uint32_t n = static_cast<uint32_t>(wanted);
  if (n > a->buffer_size || a->buffer == nullptr) {
    if (!grow_buffer(a, n)) return push_failure(L, status_out_of_memory);
  }
  host_arg_item items[2] = {item_pointer(0, a->buffer), item_of(0, item_type_uint)};
  items[1].value.u = n;
  status_t s = kernel_call_method(a->top, nullptr, method_read, 2, items);
  uint32_t got = items[1].value.u;
  if (got == 0 && status_condition(s) == condition_end_of_data) {
    lua_pushnil(L);
    return 1;
  }
  if (status_failed(s)) return push_failure(L, s);
  lua_pushlstring(L, static_cast<const char *>(a->buffer), got > n ? n : got);
  return 1;
}

int archive_skip(lua_State *L, zip_archive_record *a) {
  lua_Number wanted = luaL_optnumber(L, 2, 0);
  if (std::isnan(wanted) || wanted < 0) wanted = 0;
  if (wanted > 4294967295.0) wanted = 4294967295.0;
  host_arg_item item = item_of(0, item_type_uint);
  item.value.u = static_cast<uint32_t>(wanted);
  status_t s = kernel_call_method(a->top, nullptr, method_skip, 1, &item);
  if (status_failed(s)) return push_failure(L, s);
  lua_pushnumber(L, item.value.u);
  return 1;
}

/* The metatable name of the entry object at index (either kind). */
static const char *entry_meta_of(lua_State *L, int index) {
  const char *meta = entry_meta;
  if (lua_getmetatable(L, index)) {
    luaL_getmetatable(L, direct_entry_meta);
    if (lua_rawequal(L, -1, -2)) meta = direct_entry_meta;
    lua_pop(L, 2);
  }
  return meta;
}

int entry_info(lua_State *L) {
  zip_entry_record *e = check_entry(L, 1, entry_meta_of(L, 1));
  host_arg_item items[9] = {
      item_text(attr_name, "", 0), item_text(attr_zip_comment, "", 0),
      item_of(attr_zip_packed, item_type_u64_ref), item_of(attr_size, item_type_u64_ref),
      item_of(attr_zip_crc, item_type_uint), item_double(attr_modified, 0),
      item_of(attr_is_directory, item_type_boolean), item_of(attr_zip_method, item_type_ushort),
      item_of(attr_version, item_type_ushort)};
  status_t s = object_call_fixed(e->entry, method_get_attributes, 9, items);
  if (status_failed(s)) return push_failure(L, s);
  lua_createtable(L, 0, 10);
  lua_pushlstring(L, e->name, e->name_length);
  lua_setfield(L, -2, "name");
  if (items[1].value.counted.length > 0 && items[1].pointer) {
    lua_pushlstring(L, static_cast<const char *>(items[1].pointer), items[1].value.counted.length);
    lua_setfield(L, -2, "comment");
  }
  if (items[2].type == item_type_u64_ref) {
    lua_pushnumber(L, static_cast<lua_Number>(items[2].value.u64));
    lua_setfield(L, -2, "packed");
  }
  if (items[3].type == item_type_u64_ref) {
    lua_pushnumber(L, static_cast<lua_Number>(items[3].value.u64));
    lua_setfield(L, -2, "size");
  }
  lua_pushnumber(L, items[4].value.u);
  lua_setfield(L, -2, "crc");
  uint64_t bits;
  std::memcpy(&bits, &items[5].value.d, sizeof bits);
  if ((bits & 0x7FF0000000000000ull) != 0x7FF0000000000000ull) {
    char text[datetime_text_capacity];
    format_datetime(items[5].value.d, text);
    lua_pushstring(L, text);
    lua_setfield(L, -2, "modified");
    lua_pushnumber(L, items[5].value.d);
    lua_setfield(L, -2, "modified_dt");
  }
  lua_pushboolean(L, items[6].value.counted.boolean != 0);
  lua_setfield(L, -2, "is_directory");
  uint16_t method = items[7].value.us;
  if (method == 0) lua_pushliteral(L, "stored");
  else if (method == 8) lua_pushliteral(L, "deflated");
  else lua_pushfstring(L, "%d", static_cast<int>(method));
  lua_setfield(L, -2, "method");
  lua_pushstring(L, items[8].value.us == 45 ? "zip64" : "deflate");
  lua_setfield(L, -2, "version");
  return 1;
}

int entry_tostring(lua_State *L) {
  auto e = static_cast<zip_entry_record *>(lua_touserdata(L, 1));
  lua_pushlstring(L, e->name, e->name_length);
  return 1;
}

int entry_close(lua_State *L) {
  zip_entry_record *e = check_entry(L, 1, entry_meta);
  zip_archive_record *a = entry_archive(L, 1);
  /* Only the entry's own data is ended; a stale entry object is just
   * marked closed. */
  if (a->current == e->entry && a->top != nullptr) {
    status_t s = kernel_call_method(a->top, nullptr, method_zip_close_entry, 0, nullptr);
    if (status_failed(s)) return push_failure(L, s);
    a->current = nullptr;
  }
  e->entry = nullptr;
  lua_pushboolean(L, 1);
  return 1;
}

void register_entry_meta(lua_State *L) {
  static const luaL_Reg methods[] = {
      {"__tostring", entry_tostring}, {"info", entry_info}, {"close", entry_close}, {nullptr, nullptr}};
  luaL_getmetatable(L, entry_meta);
  bool made = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (made) return;
  luaL_newmetatable(L, entry_meta);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  luaL_register(L, nullptr, methods);
  lua_pop(L, 1);
}

}  // namespace vek::zipl
