#include "script/lib/vekxaa_key.h"

#include <algorithm>
#include <cstring>

#include "host/services.h"
#include "lauxlib.h"
#include "script/host_pool.h"
#include "script/lib/xob_bind.h"
#include "script/lib/xob_objects.h"
#include "script/script_messages.h"

namespace vek {

namespace {

constexpr uint32_t pool_flags_buffer = 0x2000;
constexpr uint32_t pool_flags_release_buffer = 0;

void release_buffer(void *pool, growable_buffer *buffer) {
  if (buffer->pointer == nullptr) return;
  pool_free(pool, buffer->pointer, buffer->capacity,
            buffer->capacity < 0 ? pool_size_unknown : pool_flags_release_buffer);
  buffer->pointer = nullptr;
}

void size_to(registry_key_object *key, growable_buffer *buffer, int32_t longest) {
  if (buffer->pointer != nullptr && buffer->capacity >= longest) return;
  release_buffer(key->pool, buffer);
  buffer->capacity = std::max(longest, 0);
}

}  // namespace

registry_key_object *check_key(lua_State *L, int index) {
  return static_cast<registry_key_object *>(luaL_checkudata(L, index, registry_key_meta));
}

bool ensure_buffer(registry_key_object *key, growable_buffer *buffer, int64_t size) {
  if (buffer->pointer != nullptr && buffer->capacity >= size) return true;
  const int64_t wanted = std::max<int64_t>({size, buffer->capacity, 1});
  if (wanted > INT32_MAX) return false;
  auto *block = static_cast<char *>(pool_allocate(key->pool, wanted, pool_flags_buffer));
  if (block == nullptr) return false;
  release_buffer(key->pool, buffer);
  buffer->pointer = block;
  buffer->capacity = static_cast<int32_t>(wanted);
  return true;
}

status_t query_key(lua_State *L, registry_key_object *key, int32_t option, int32_t *subkeys,
                   int32_t *values) {
  int32_t n_sub = 0, n_val = 0, longest_sub = 0, longest_name = 0, longest_data = 0;
  status_t s = host_registry_query_key(state_environment(L), key->handle, &n_sub, &longest_sub,
                                       &n_val, &longest_name, &longest_data, option, 0);
  if (s < 0) return s;
  /* Full 32-bit lengths: a value of 40,000 bytes asks for 40,000 bytes.  A
   * buffer's capacity is what it holds, so one that the key has outgrown is
   * dropped and made again at its next use. */
  size_to(key, &key->subkey_names, longest_sub);
  size_to(key, &key->value_names, longest_name);
  size_to(key, &key->value_data, longest_data);
  if (subkeys) *subkeys = n_sub;
  if (values) *values = n_val;
  return s;
}

void *key_pool(lua_State *L) { return xob_bridge_pool(L, *xob_checked_pointers(L)); }

int push_key(lua_State *L, void *pool, uint32_t handle, const char *name, size_t length,
             bool owned) {
  auto *key = static_cast<registry_key_object *>(lua_newuserdata(L, sizeof(registry_key_object)));
  std::memset(key, 0, sizeof *key);
  key->handle = handle;
  key->owned = owned ? 1 : 0;
  key->pool = pool;
  luaL_getmetatable(L, registry_key_meta);
  lua_setmetatable(L, -2);

  auto give_up = [&](status_t status) {
    if (key->owned) {
      key->owned = 0;
      host_registry_close_key(state_environment(L), handle);
    }
    lua_pushnil(L);
    push_host_message(L, status);
    return 2;
  };
  if (status_t s = query_key(L, key, registry_option_overlay, nullptr, nullptr); s < 0)
    return give_up(s);
  auto *copy = static_cast<char *>(pool_allocate(pool, static_cast<int64_t>(length) + 1, pool_text_block));
  if (copy == nullptr) return give_up(status_out_of_memory);
  std::memcpy(copy, name, length);
  copy[length] = '\0';
  key->key_name = copy;
  return 1;
}

int key_gc(lua_State *L) {
  auto *key = static_cast<registry_key_object *>(lua_touserdata(L, 1));
  if (key == nullptr) return 0;
  if (key->owned) {
    key->owned = 0;
    host_registry_close_key(state_environment(L), key->handle);
  }
  if (key->pool == nullptr) return 0;
  if (key->key_name != nullptr) pool_free(key->pool, key->key_name, -1, pool_size_unknown);
  key->key_name = nullptr;
  release_buffer(key->pool, &key->subkey_names);
  release_buffer(key->pool, &key->value_names);
  release_buffer(key->pool, &key->value_data);
  return 0;
}

}  // namespace vek
