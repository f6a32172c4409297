/*
 * vekz.b64encode and vekz.b64decode: the codec over a temporary buffer of
 * the script state.
 */
#include <cstdint>

#include "lauxlib.h"
#include "script/base64.h"
#include "script/lib/vekz_functions.h"

namespace vek {

namespace {

constexpr int64_t largest_buffer = INT32_MAX;

/* The result, pushed as a string; the buffer leaves the stack. */
int push_result(lua_State *L, const char *buffer, uint32_t length) {
  lua_pushlstring(L, buffer, length);
  lua_remove(L, -2);
  return 1;
}

}  // namespace

int vekz_b64encode(lua_State *L) {
  size_t n = 0;
  const char *text = luaL_checklstring(L, 1, &n);
  int64_t room = (4 * static_cast<int64_t>(n) + 8) / 3;
  if (static_cast<int64_t>(n) > largest_buffer || room > largest_buffer)
    return luaL_error(L, "base 64 encoding failed");
  auto buffer = static_cast<char *>(lua_newuserdata(L, static_cast<size_t>(room)));
  uint32_t length = 0;
  if (base64_encode(text, static_cast<int32_t>(n), buffer, static_cast<int32_t>(room), &length,
                    0) != 0)
    return luaL_error(L, "base 64 encoding failed");
  return push_result(L, buffer, length);
}

int vekz_b64decode(lua_State *L) {
  size_t n = 0;
  const char *text = luaL_checklstring(L, 1, &n);
  if (static_cast<int64_t>(n) > largest_buffer) return luaL_error(L, "base 64 decoding failed");
  int64_t room = base64_decoded_capacity(static_cast<int64_t>(n));
  auto buffer = static_cast<char *>(lua_newuserdata(L, static_cast<size_t>(room)));
  uint32_t length = 0;
  if (base64_decode(text, static_cast<int32_t>(n), buffer, static_cast<int32_t>(room), &length) !=
      0)
    return luaL_error(L, "base 64 decoding failed");
  return push_result(L, buffer, length);
}

}  // namespace vek
