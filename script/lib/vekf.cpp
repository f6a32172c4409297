/*
 * The library vekf: newformat and newinformat parse a format text, look
 * the format or informat up once and settle its width and decimals against
 * the host's limits; newfunction looks a host function up.  Each returns a
 * closure (vekf_closures.cpp, vekf_function.cpp) over what it found.
 */
#include "script/lib/vekf.h"

#include <cstring>

#include "frame/kernel_text.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/lib/vekf_closures.h"
#include "script/script_messages.h"

namespace vek {

namespace {

constexpr status_t status_function_refused = status_code(0x801222B3u);

/* The format text, a period when it needs one, and a NUL. */
constexpr size_t work_area_size = 45;

/* What the first insert of a refused function's message says it is. */
constexpr char refused_kind[] = "function";
static_assert(sizeof refused_kind - 1 == 8);

struct settled_format {
  void *handle = nullptr;
  int64_t width = -1;
  int64_t decimals = 0;
};

/* Steps shared by newformat and newinformat: parse, look up, settle. */
settled_format look_up_spec(lua_State *L, int32_t kind) {
  size_t length = 0;
  const char *format_name = luaL_checklstring(L, 1, &length);
  void *env = state_environment(L);

  /* A format text that does not fit the work area is refused, not cut. */
  if (length >= work_area_size) luaL_argerror(L, 1, "format specification is too long");
  const bool add_period =
      length > 0 && kernel_scan_byte(format_name, static_cast<int32_t>(length), '.') <= 0;
  const size_t used = length + (add_period ? 1 : 0);
  if (used + 1 > work_area_size) luaL_argerror(L, 1, "format specification is too long");
  char work[work_area_size];
  std::memcpy(work, format_name, length);
  if (add_period) work[length] = '.';
  work[used] = '\0';

  char name[format_name_field_size];
  std::memset(name, ' ', sizeof name);
  int16_t width = -1, decimals = 0;
  format_parse_request request{};
  request.text_length = static_cast<uint16_t>(used);
  request.text = work;
  status_t status = host_format_parse(&request, name, &width, &decimals);
  if (status < 0) raise_host_message(L, env, status);
  if (width != -1 && decimals == -1) decimals = 0;

  auto name_length = static_cast<int32_t>(kernel_trimmed_length(name, sizeof name));
  if (name_length > 0) host_uppercase_in_place(name, name_length);
  else name_length = 1;

  format_limits limits{};
  settled_format f;
  status = host_format_create(env, name, name_length, kind, &limits, &f.handle);
  if (status < 0) raise_host_message(L, env, status);

  if (kind == format_kind_format)
    f.width = width >= 0 ? clamp_to(width, limits.min_width, limits.max_width) : limits.default_width;
  else
    f.width = width > 0 ? clamp_to(width, limits.min_width, limits.max_width) : width;
  f.decimals = decimals >= 0 ? clamp_to(decimals, limits.min_decimals, limits.max_decimals)
                             : limits.default_decimals;
  return f;
}

int vekf_newformat(lua_State *L) {
  settled_format f = look_up_spec(L, format_kind_format);
  push_handle(L, f.handle);
  lua_pushinteger(L, static_cast<lua_Integer>(f.width));
  lua_pushinteger(L, static_cast<lua_Integer>(f.decimals));
  lua_pushcclosure(L, vekf_format_closure, 3);
  return 1;
}

int vekf_newinformat(lua_State *L) {
  settled_format f = look_up_spec(L, format_kind_informat);
  size_t length = 0;
  const char *format_name = lua_tolstring(L, 1, &length);
  push_handle(L, f.handle);
  lua_pushinteger(L, static_cast<lua_Integer>(f.width));
  lua_pushinteger(L, static_cast<lua_Integer>(f.decimals));
  lua_pushboolean(L, !(length > 0 && format_name[0] == '$'));
  lua_pushcclosure(L, vekf_informat_closure, 4);
  return 1;
}

int vekf_newfunction(lua_State *L) {
  size_t length = 0;
  const char *name = luaL_checklstring(L, 1, &length);
  void *env = state_environment(L);
  const auto name_length = static_cast<int32_t>(length > INT32_MAX ? INT32_MAX : length);

  function_descriptor descriptor{};
  void *id_word = nullptr;
  status_t status = host_format_create(env, name, name_length, format_kind_function, &descriptor, &id_word);
  if (status < 0) raise_host_message(L, env, status);

  if (descriptor.flags & function_flag_refused) {
    status_t inserted = host_set_message_inserts(2, refused_kind, int64_t{8}, name, int64_t{name_length});
    raise_host_message(L, env, inserted < 0 ? inserted : status_function_refused);
  }
  if (descriptor.max_arguments <= 0 && descriptor.min_arguments > 0) descriptor.max_arguments = 32767;

  auto *id = static_cast<uint32_t *>(lua_newuserdata(L, sizeof(uint32_t)));
  *id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(id_word));
  auto *copy = static_cast<function_descriptor *>(lua_newuserdata(L, sizeof(function_descriptor)));
  *copy = descriptor;
  lua_pushcclosure(L, vekf_function_closure, 2);
  return 1;
}

const luaL_Reg functions[] = {
    {"newformat", vekf_newformat},
    {"newinformat", vekf_newinformat},
    {"newfunction", vekf_newfunction},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_vekf(lua_State *L) {
  luaL_register(L, "vekf", functions);
  return 1;
}

}  // namespace vek
