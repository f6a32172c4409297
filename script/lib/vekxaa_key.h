/*
 * Key objects of vekxaa: the userdata behind a registry key, its name copy
 * and three growable buffers, all from the script bridge object's pool.
 */
#ifndef VEK_SCRIPT_LIB_VEKXAA_KEY_H
#define VEK_SCRIPT_LIB_VEKXAA_KEY_H

#include <cstddef>
#include <cstdint>

#include "host/status.h"
#include "lua.h"

namespace vek {

inline constexpr char registry_key_meta[] = "vek.lua.xaa.key";

/* View options of the registry services. */
constexpr int32_t registry_option_overlay = 0x20;
constexpr int32_t registry_option_user_if_available = 0x100;

struct growable_buffer {
  char *pointer;       /* null until first needed */
  int32_t length;      /* in: the buffer's size to the host; out: the result's length */
  int32_t capacity;
};

struct registry_key_object {
  uint32_t handle;
  char *key_name;
  growable_buffer subkey_names;
  growable_buffer value_names;
  growable_buffer value_data;
  uint8_t owned;
  void *pool;          /* the pool that holds the name and the buffers */
};

/* The key object argument at index (Lua's argument error otherwise). */
registry_key_object *check_key(lua_State *L, int index);

/* The script bridge object's pool, which holds key names and buffers;
 * raises when the global "vek.lua.obj" no longer holds the script object,
 * so callers ask for it before they open a host key. */
void *key_pool(lua_State *L);

/* Makes a key object for handle, named name, and pushes it; owned keys are
 * closed again when the query or the name copy fails.  Returns 1 (the key)
 * or 2 (nil and the message). */
int push_key(lua_State *L, void *pool, uint32_t handle, const char *name, size_t length,
             bool owned);

/* Gives the buffer room for size bytes (at least its capacity); false when
 * the pool has none. */
bool ensure_buffer(registry_key_object *key, growable_buffer *buffer, int64_t size);

/* Sets the three capacities from a query with option; a failure status
 * leaves them. */
status_t query_key(lua_State *L, registry_key_object *key, int32_t option, int32_t *subkeys,
                   int32_t *values);

/* The key object's __gc. */
int key_gc(lua_State *L);

}  // namespace vek

#endif
