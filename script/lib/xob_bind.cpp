/*
 * Binding host object pointers, and the checks on bound host objects.
 */
#include "script/lib/xob_bind.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "host/object.h"
#include "lauxlib.h"
#include "script/host_pool.h"
#include "script/script_keys.h"

namespace vek {

namespace {

/* Longest class or family name a class record is taken to carry. */
constexpr int32_t class_name_limit = 256;

/* Addresses of user space lie below this bound. */
constexpr uintptr_t user_address_limit = uintptr_t{1} << 47;

/* Whether p can be the address of a host record: not null, aligned to a
 * word, in user space.  A word of code or text read as a pointer rarely
 * is, so the walk along the records stops before it follows one. */
bool record_address(const void *p) {
  auto address = reinterpret_cast<uintptr_t>(p);
  return address != 0 && address % alignof(void *) == 0 && address < user_address_limit;
}

/* Copies size bytes at address into out; false when they cannot all be
 * read.  A pointer under test may lead anywhere, into unmapped memory or
 * past the end of a smaller block, so the records it leads to are read
 * through the kernel, which refuses what is not mapped instead of faulting
 * and reads no block of this process through the program's own loads.
 * Where the kernel does not offer the call, the bytes are read directly. */
bool read_record(const void *address, void *out, size_t size) {
  iovec local{out, size};
  iovec remote{const_cast<void *>(address), size};
  ssize_t n = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
  if (n == static_cast<ssize_t>(size)) return true;
  if (n < 0 && (errno == ENOSYS || errno == EPERM)) {
    std::memcpy(out, address, size);
    return true;
  }
  return false;
}

bool name_sane(const char *name, int32_t length) {
  return length >= 0 && length <= class_name_limit && (length == 0 || name != nullptr);
}

}  // namespace

void *xob_registry_pointer(lua_State *L, const char *key) {
  lua_getfield(L, LUA_REGISTRYINDEX, key);
  void *p = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
  lua_pop(L, 1);
  return p;
}

bool xob_is_host_object(lua_State *L, void *pointer) {
  void *manager = xob_registry_pointer(L, registry_class_manager_key);
  if (manager == nullptr || !record_address(pointer)) return false;
  host_object object;
  if (!read_record(pointer, &object, sizeof object) || !record_address(object.klass)) return false;
  class_information *info_address;
  if (!read_record(&object.klass->info, &info_address, sizeof info_address)) return false;
  class_information info;
  if (!record_address(info_address) || !read_record(info_address, &info, sizeof info) ||
      info.class_manager != manager)
    return false;
  return name_sane(info.class_name, info.class_name_length) &&
         name_sane(info.family_name, info.family_name_length);
}

void xob_push_object(lua_State *L, void *object, xob_ownership ownership) {
  if (object == nullptr) luaL_error(L, "can't bind a NULL object");
  xob_push_cell(L, object, ownership);
}

void xob_bind_value(lua_State *L, int index) {
  if (!lua_islightuserdata(L, index)) luaL_typerror(L, 1, "userdata");
  xob_push_object(L, lua_touserdata(L, index), xob_ownership::lent);
}

xob_cell *xob_check_cell(lua_State *L, int index) {
  return static_cast<xob_cell *>(luaL_checkudata(L, index, xob_meta_name));
}

void *xob_check_object(lua_State *L, int index) {
  void *object = xob_check_cell(L, index)->object;
  if (object == nullptr) luaL_error(L, "NULL object");
  return object;
}

void *xob_object_at(lua_State *L, int index, int argument) {
  luaL_checkstack(L, 2, "no room to convert an object");
  luaL_getmetatable(L, xob_meta_name);
  xob_cell *cell = xob_cell_at(L, index, lua_gettop(L));
  lua_pop(L, 1);
  if (cell != nullptr) return cell->object;
  /* Named after the value, which may lie in a table argument. */
  luaL_argerror(L, argument,
                lua_pushfstring(L, "%s expected, got %s", xob_meta_name, luaL_typename(L, index)));
  return nullptr;
}

void *xob_class_manager(lua_State *L) {
  void *manager = xob_registry_pointer(L, registry_class_manager_key);
  if (manager == nullptr) luaL_error(L, "can't bind a NULL object");
  xob_checked &checked = *xob_checked_pointers(L);
  if (manager == checked.class_manager) return manager;
  if (!xob_is_host_object(L, manager))
    luaL_error(L, "can't bind a pointer that is not a host object");
  checked.class_manager = manager;
  return manager;
}

void *xob_bridge_pool(lua_State *L, xob_checked &checked, int key) {
  if (key == 0) {
    lua_getfield(L, LUA_GLOBALSINDEX, global_object_key);
  } else {
    lua_pushvalue(L, key);
    lua_gettable(L, LUA_GLOBALSINDEX);
  }
  void *object = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
  lua_pop(L, 1);
  if (object != nullptr && object == checked.bridge) return object_pool(object);
  if (object == nullptr || !xob_is_host_object(L, object) || object_pool(object) == nullptr)
    luaL_error(L, "the script object is not reachable through the global '%s'", global_object_key);
  checked.bridge = object;
  return object_pool(object);
}

}  // namespace vek
