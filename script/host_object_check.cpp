/*
 * Reading host records behind pointers that may lead anywhere, and the
 * checks built on it.
 */
#include "script/host_object_check.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "host/object.h"
#include "lstate.h"
#include "script/script_keys.h"

namespace vek {

namespace {

/* Longest class or family name a class record is taken to carry. */
constexpr int32_t class_name_limit = 256;

/* Deepest class chain followed from an object to the script class. */
constexpr int class_chain_limit = 64;

/* Addresses of user space lie below this bound. */
constexpr uintptr_t user_address_limit = uintptr_t{1} << 47;

/* Whether p can be the address of a host record: not null, aligned to a
 * word, in user space.  A word of code or text read as a pointer rarely
 * is, so the walk along the records stops before it follows one. */
bool record_address(const void *p) {
  auto address = reinterpret_cast<uintptr_t>(p);
  return address != 0 && address % alignof(void *) == 0 && address < user_address_limit;
}

bool name_sane(const char *name, int32_t length) {
  return length >= 0 && length <= class_name_limit && (length == 0 || name != nullptr);
}

/* A light userdata of the registry or the globals, read without
 * metamethods (null when it is no light userdata). */
void *raw_pointer(lua_State *L, int table, const char *key) {
  lua_pushstring(L, key);
  lua_rawget(L, table);
  void *p = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
  lua_pop(L, 1);
  return p;
}

/* Whether klass is wanted or derives from it. */
bool class_derives_from(const class_record *klass, const class_record *wanted) {
  for (int step = 0; step < class_chain_limit && record_address(klass); ++step) {
    if (klass == wanted) return true;
    if (!read_host_record(&klass->parent, &klass, sizeof klass)) return false;
  }
  return false;
}

}  // namespace

/* The records are read through the kernel, which refuses what is not
 * mapped instead of faulting and reads no block of this process through
 * the program's own loads.  Where the kernel does not offer the call, the
 * bytes are read directly. */
bool read_host_record(const void *address, void *out, size_t size) {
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

bool is_host_object(lua_State *L, void *pointer) {
  void *manager = raw_pointer(L, LUA_REGISTRYINDEX, registry_class_manager_key);
  if (manager == nullptr || !record_address(pointer)) return false;
  host_object object;
  if (!read_host_record(pointer, &object, sizeof object) || !record_address(object.klass))
    return false;
  class_information *info_address;
  if (!read_host_record(&object.klass->info, &info_address, sizeof info_address)) return false;
  class_information info;
  if (!record_address(info_address) || !read_host_record(info_address, &info, sizeof info) ||
      info.class_manager != manager)
    return false;
  return name_sane(info.class_name, info.class_name_length) &&
         name_sane(info.family_name, info.family_name_length);
}

script_object *owning_script_object(lua_State *L, void **object_out) {
  *object_out = nullptr;
  void *object = raw_pointer(L, LUA_GLOBALSINDEX, global_object_key);
  auto script_class = static_cast<class_record *>(raw_pointer(L, LUA_REGISTRYINDEX,
                                                              registry_class_key));
  if (object == nullptr || script_class == nullptr || !is_host_object(L, object)) return nullptr;
  host_object head;
  class_record wanted;
  if (!read_host_record(object, &head, sizeof head) ||
      !read_host_record(script_class, &wanted, sizeof wanted) ||
      !class_derives_from(head.klass, script_class) || wanted.instance_offset < 0)
    return nullptr;
  auto so = reinterpret_cast<script_object *>(static_cast<char *>(object) +
                                              wanted.instance_offset);
  lua_State *state = nullptr;
  if (!read_host_record(&so->state, &state, sizeof state) || state != G(L)->mainthread)
    return nullptr;
  *object_out = object;
  return so;
}

}  // namespace vek
