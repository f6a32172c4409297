/*
 * The format and informat functions of vekf: apply the closure's format or
 * informat to a value, with the closure's width and decimals unless the
 * call gives its own (which are then settled against the limits again).
 */
#include <cstring>

#include "frame/kernel_text.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/lib/vekf_closures.h"
#include "script/script_messages.h"

namespace vek {

namespace {

/* The output of a character informat when its width needs no more. */
constexpr size_t informat_buffer_size = 200;

struct call_settings {
  void *handle;
  lua_Integer width;
  lua_Integer decimals;
};

/*
 * Width and decimals of a call: arguments 2 and 3 (0 when absent).  When
 * either is not 0, the format is looked up again by its name for its
 * limits; status 0 clamps what was given, a positive status leaves it.  A
 * 0 then takes the closure's own value.
 */
call_settings settle_call(lua_State *L, void *env, int32_t kind) {
  call_settings c{handle_at(L, lua_upvalueindex(1)), luaL_optinteger(L, 2, 0), luaL_optinteger(L, 3, 0)};
  if (c.width != 0 || c.decimals != 0) {
    const char *name = host_format_name(env, c.handle);
    if (name != nullptr) {
      auto length = static_cast<int32_t>(kernel_trimmed_length(name, format_name_field_size));
      format_limits limits{};
      void *again = nullptr;
      status_t status = host_format_create(env, name, length, kind, &limits, &again);
      if (status < 0) raise_host_message(L, env, status);
      /* The handle applied stays the closure's own; this one only gave the
       * limits. */
      if (again != nullptr) host_format_free(env, again);
      if (status == 0) {
        if (c.width != 0) c.width = clamp_to(c.width, limits.min_width, limits.max_width);
        if (c.decimals != 0) c.decimals = clamp_to(c.decimals, limits.min_decimals, limits.max_decimals);
      }
    }
  }
  if (c.width == 0) c.width = lua_tointeger(L, lua_upvalueindex(2));
  if (c.decimals == 0) c.decimals = lua_tointeger(L, lua_upvalueindex(3));
  return c;
}

/* Pushes the first n bytes of out (at most capacity) without the blanks
 * around them. */
void push_trimmed(lua_State *L, char *out, uint32_t n, size_t capacity) {
  auto field = static_cast<int32_t>(n > capacity ? capacity : n);
  int32_t length = 0, offset = 0;
  kernel_justify(out, field, 'L', &length, &offset);
  lua_pushlstring(L, out, static_cast<size_t>(length));
}

}  // namespace

void push_handle(lua_State *L, void *handle) {
  lua_pushnumber(L, static_cast<lua_Number>(reinterpret_cast<uintptr_t>(handle)));
}

void *handle_at(lua_State *L, int index) {
  return reinterpret_cast<void *>(static_cast<uintptr_t>(lua_tonumber(L, index)));
}

int vekf_format_closure(lua_State *L) {
  void *env = state_environment(L);
  const bool numeric = lua_isnumber(L, 1) != 0;
  double number = 0;
  const char *text = nullptr;
  size_t text_length = 0;
  if (numeric) {
    number = lua_tonumber(L, 1);
  } else {
    text = lua_tolstring(L, 1, &text_length);
    if (text == nullptr) text_length = 0;
  }
  const call_settings c = settle_call(L, env, format_kind_format);

  luaL_Buffer b;
  luaL_buffinit(L, &b);
  char *out = luaL_prepbuffer(&b);
  format_apply_request request{};
  request.width = static_cast<uint32_t>(c.width);
  request.decimals = static_cast<uint32_t>(c.decimals);
  request.value = numeric ? static_cast<const void *>(&number) : text;
  request.value_length = numeric ? sizeof number : static_cast<uint32_t>(text_length);
  request.output = out;
  request.capacity = LUAL_BUFFERSIZE;
  request.environment = env;
  status_t status = numeric ? host_format_num(&request, c.handle) : host_format_char(&request, c.handle);
  if (status < 0) raise_host_message(L, env, status);
  push_trimmed(L, out, request.capacity, LUAL_BUFFERSIZE);
  return 1;
}

int vekf_informat_closure(lua_State *L) {
  void *env = state_environment(L);
  size_t text_length = 0;
  const char *text = luaL_checklstring(L, 1, &text_length);
  const bool width_given = luaL_optinteger(L, 2, 0) != 0;
  call_settings c = settle_call(L, env, format_kind_informat);
  /* Without a width of its own or of the closure, the text's length. */
  if (!width_given && c.width <= 0) c.width = static_cast<lua_Integer>(text_length);

  format_apply_request request{};
  request.width = static_cast<uint32_t>(c.width);
  request.decimals = static_cast<uint32_t>(c.decimals);
  request.value = text;
  request.value_length = static_cast<uint32_t>(text_length);
  request.environment = env;

  if (lua_toboolean(L, lua_upvalueindex(4))) {
    double value = 0;
    request.output = &value;
    request.capacity = sizeof value;
    status_t status = host_informat_num(&request, c.handle);
    if (status < 0) raise_host_message(L, env, status);
    lua_pushnumber(L, value);
    return 1;
  }

  char local[informat_buffer_size];
  char *out = local;
  size_t capacity = sizeof local;
  /* A width that is still negative does not size the buffer. */
  if (c.width > static_cast<lua_Integer>(informat_buffer_size)) {
    capacity = static_cast<size_t>(c.width);
    out = static_cast<char *>(lua_newuserdata(L, capacity));
  }
  request.output = out;
  request.capacity = static_cast<uint32_t>(capacity);
  status_t status = host_informat_char(&request, c.handle);
  if (status < 0) raise_host_message(L, env, status);
  push_trimmed(L, out, request.output_length, capacity);
  return 1;
}

}  // namespace vek
