/*
 * vekxx directory objects (entries, members) and the removal of folder
 * trees.  Removal walks with temporary filerefs, deepest entries first; a
 * link is removed as the file it counts as, never walked.  The walk's path
 * buffers live on the heap, so a deep tree does not exhaust the C stack.
 */
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "host/services.h"
#include "lauxlib.h"
#include "script/lib/method_metatable.h"
#include "script/lib/vekxx_objects.h"
#include "script/script_messages.h"

namespace vek::xx {

namespace {

constexpr uint32_t condition_mask = 0x803FFFFFu;
constexpr uint32_t condition_end_of_directory = 0x802u;
constexpr status_t status_not_a_directory = status_code(0x801CF00Au);
constexpr status_t status_out_of_memory = status_code(0x80000803u);
constexpr uint32_t entry_mask = 25;
/* The paths a tree walk joins: room for the longest path of the system. */
constexpr int32_t walk_path_capacity = 4096;

constexpr uint32_t info_mode = 128;

/* The host lets the script change or delete the entry (mode 0x8). */
bool changeable(const file_info_record &info) { return (info.mode & 0x8) != 0; }

bool end_of_listing(status_t status) {
  return (static_cast<uint32_t>(status) & condition_mask) == condition_end_of_directory;
}

directory_object *check_directory(lua_State *L, int index) {
  return static_cast<directory_object *>(luaL_checkudata(L, index, dir_meta));
}

directory_object *open_directory(lua_State *L) {
  directory_object *d = check_directory(L, 1);
  if (d->handle == nullptr) luaL_error(L, "directory not open");
  return d;
}

int entry_step(lua_State *L) {
  directory_object *d = open_directory(L);
  char name[path_capacity];
  int32_t length = path_capacity;
  int32_t type = 0;
  file_info_record info{};
  status_t status = host_dir_read(&d->listing_state, d->handle, name, &length, &type, entry_mask, &info);
  if (status_failed(status)) return push_failure(L, status);
  if (end_of_listing(status)) {
    lua_pushnil(L);
    return 1;
  }
  lua_newtable(L);
  lua_pushlstring(L, name, static_cast<size_t>(length));
  lua_setfield(L, -2, "name");
  set_device_fields(L, info);
  set_modified_fields(L, info);
  lua_pushstring(L, (info.type_bits & file_type_file) ? "file" : "directory");
  lua_setfield(L, -2, "type");
  return 1;
}

int dir_read(lua_State *L) {
  open_directory(L);
  lua_pushcfunction(L, entry_step);
  lua_pushvalue(L, 1);
  lua_pushboolean(L, 1);
  return 3;
}

int dir_has(lua_State *L) {
  directory_object *d = open_directory(L);
  size_t length = 0;
  const char *name = luaL_checklstring(L, 2, &length);
  status_t status = host_dir_has_member(d->handle, name, static_cast<int32_t>(length), blanks);
  if (status_failed(status)) return push_failure(L, status);
  lua_pushboolean(L, status == 0);
  return 1;
}

int dir_close(lua_State *L) {
  directory_object *d = check_directory(L, 1);
  if (d->handle != nullptr) {
    lua_newtable(L);
    lua_setfenv(L, 1);
    void *handle = d->handle;
    d->handle = nullptr;
    std::memcpy(d->name, blanks, name_length);
    status_t status = host_dir_close(handle);
    if (status_failed(status)) return push_failure(L, status);
  }
  lua_pushboolean(L, 1);
  return 1;
}

int dir_gc(lua_State *L) {
  directory_object *d = check_directory(L, 1);
  if (d->handle == nullptr) return 0;
  status_t status = host_dir_close(d->handle);
  d->handle = nullptr;
  std::memcpy(d->name, blanks, name_length);
  if (status_failed(status)) host_report_rc(nullptr, status);
  return 0;
}

int dir_tostring(lua_State *L) {
  return push_described(L, check_directory(L, 1)->name, "directory");
}

/* Empties the folder of fileref, whose path is dir; 0 or the status that
 * stopped the walk.  Every level keeps its buffers on the heap. */
status_t empty_directory_tree(void *env, const char *fileref, const char *dir, int32_t dir_length) {
  std::unique_ptr<char[]> name(new (std::nothrow) char[path_capacity]);
  std::unique_ptr<char[]> joined(new (std::nothrow) char[walk_path_capacity]);
  if (!name || !joined) return status_out_of_memory;
  void *handle = nullptr;
  uint64_t state = 0;
  char temporary[name_length + 1] = "        ";
  status_t status = host_dir_open(&handle, fileref, env);
  while (!status_failed(status)) {
    int32_t length = path_capacity, type = 0;
    status = host_dir_read(&state, handle, name.get(), &length, &type, 0, nullptr);
    if (status_failed(status)) break;
    if (end_of_listing(status)) {
      status = 0;
      break;
    }
    int32_t joined_length = walk_path_capacity;
    status = host_path_join(joined.get(), &joined_length, name.get(), length, blanks, dir, dir_length);
    if (status_failed(status)) break;
    status = host_fileref_assign(env, temporary, joined.get(), joined_length, "DISK    ");
    if (status_failed(status)) break;
    file_info_record info{};
    status = host_file_info(env, nullptr, temporary, info_type | info_mode, &info);
    if (status_failed(status)) break;
    if ((info.type_bits & file_type_directory) && changeable(info)) {
      status = empty_directory_tree(env, temporary, joined.get(), joined_length);
      if (status_failed(status)) break;
    }
    status = host_file_delete(temporary, env);
    if (status_failed(status)) break;
    host_fileref_deassign(env, temporary);
    std::memcpy(temporary, blanks, name_length);
  }
  if (handle != nullptr) host_dir_close(handle);
  if (!released(temporary)) host_fileref_deassign(env, temporary);
  return status;
}

/* Empties and deletes the folder of fileref at path; a path that is no
 * folder (a link to one included) gives status_not_a_directory. */
status_t remove_tree(void *env, const char *fileref, const char *path, int32_t path_length) {
  file_info_record info{};
  status_t status = host_file_info(env, nullptr, fileref, info_path_and_type | info_mode, &info);
  if (status_failed(status)) return status;
  if (!(info.type_bits & file_type_directory)) return status_not_a_directory;
  /* A folder the session does not let the script delete is not emptied
   * either: its delete gives the host's reason. */
  if (!changeable(info)) return host_file_delete(fileref, env);
  if (path == nullptr) {
    path = info.path;
    path_length = info.path_length;
  }
  std::string folder(path, static_cast<size_t>(path_length));
  status = empty_directory_tree(env, fileref, folder.data(), static_cast<int32_t>(folder.size()));
  if (status_failed(status) && !end_of_listing(status)) return status;
  return host_file_delete(fileref, env);
}

}  // namespace

int open_directory_object(lua_State *L) {
  fileref_object *f = check_fileref(L, 1);
  auto d = static_cast<directory_object *>(lua_newuserdata(L, sizeof(directory_object)));
  std::memcpy(d->name, blanks, name_length);
  d->handle = nullptr;
  d->listing_state = 0;
  status_t status = host_dir_open(&d->handle, f->name, state_environment(L));
  if (status_failed(status)) {
    d->handle = nullptr;
    return push_failure(L, status);
  }
  std::memcpy(d->name, f->name, name_length);
  lua_newtable(L);
  lua_pushvalue(L, 1);
  lua_rawseti(L, -2, 1);
  lua_setfenv(L, -2);
  luaL_getmetatable(L, dir_meta);
  lua_setmetatable(L, -2);
  return 1;
}

int remove_tree_of_fileref(lua_State *L) {
  fileref_object *f = check_fileref(L, 1);
  status_t status = remove_tree(state_environment(L), f->name, nullptr, 0);
  if (status_failed(status)) return push_failure(L, status);
  lua_pushboolean(L, 1);
  return 1;
}

int remove_tree_of_path(lua_State *L) {
  size_t length = 0;
  const char *path = luaL_checklstring(L, 1, &length);
  void *env = state_environment(L);
  char temporary[name_length + 1] = "        ";
  status_t status = host_fileref_assign(env, temporary, path, static_cast<int32_t>(length), blanks);
  if (status_failed(status)) return push_failure(L, status);
  status = remove_tree(env, temporary, path, static_cast<int32_t>(length));
  host_fileref_deassign(env, temporary);
  if (status_failed(status)) return push_failure(L, status);
  lua_pushboolean(L, 1);
  return 1;
}

void register_directory_methods(lua_State *L) {
  static const luaL_Reg methods[] = {
      {"__gc", dir_gc},     {"__tostring", dir_tostring}, {"open", open_member_object},
      {"has", dir_has},     {"read", dir_read},           {"close", dir_close},
      {nullptr, nullptr},
  };
  register_method_metatable(L, dir_meta, methods);
}

}  // namespace vek::xx
