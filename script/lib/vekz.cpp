/*
 * The library vekz: registration, its constants, and the functions that
 * are one host call each.  Base64, submit and session_to_utf8 have files of
 * their own.
 */
#include "script/lib/vekz.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/globals.h"
#include "frame/kernel_text.h"
#include "frame/native_traceback.h"
#include "host/color.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/lib/vekz_functions.h"
#include "script/script_codes.h"
#include "script/script_messages.h"

namespace vek {

namespace {

constexpr int32_t formatted_log_catalogue = 926;

/* ---- the log ------------------------------------------------------------ */

/* Writes values one after another; every new line in a value's text ends
 * the log line there. */
class log_writer {
 public:
  explicit log_writer(void *env) : env_(env) {}

  void text(const char *text, size_t length) {
    const char *end = text + length;
    for (;;) {
      auto nl = static_cast<const char *>(std::memchr(text, '\n', static_cast<size_t>(end - text)));
      if (nl == nullptr) break;
      piece(text, nl - text);
      host_log_flush(env_);
      text = nl + 1;
    }
    if (text < end) piece(text, end - text);
  }

  void number(double value) { host_log_put_number(env_, value, -32, 99, take_new_line()); }

 private:
  void piece(const char *text, ptrdiff_t length) {
    auto n = static_cast<int32_t>(length);
    host_log_put_text(env_, text, n, n, take_new_line());
  }
  int32_t take_new_line() {
    int32_t flag = first_ ? 1 : 0;
    first_ = false;
    return flag;
  }

  void *env_;
  bool first_ = true;
};

int vekz_putlog(lua_State *L) {
  void *env = state_environment(L);
  int count = lua_gettop(L);
  host_log_put_mode(env, -1);
  log_writer writer(env);
  for (int i = 1; i <= count; ++i) {
    if (lua_isnil(L, i)) {
      writer.text("nil", 3);
    } else if (lua_type(L, i) == LUA_TNUMBER) {
      writer.number(lua_tonumber(L, i));
    } else {
      /* The global tostring of this call, whatever a script made of it. */
      lua_getglobal(L, "tostring");
      lua_pushvalue(L, i);
      lua_call(L, 1, 1);
      size_t length = 0;
      const char *text = lua_tolstring(L, -1, &length);
      if (text == nullptr) {
        host_log_flush(env);
        host_log_put_mode(env, 0);
        return luaL_error(L, "'tostring' must return a string to 'putlog'");
      }
      writer.text(text, length);
      lua_pop(L, 1);
    }
  }
  host_log_flush(env);
  host_log_put_mode(env, 0);
  return 0;
}

/* ---- dates, times, the release ----------------------------------------- */

int vekz_date(lua_State *L) {
  int32_t first = 0, second = 0, third = 0;
  status_t status = host_date_parts(&first, &second, &third);
  if (status_failed(status)) return vekz_host_failure(L, status);
  lua_pushinteger(L, first);
  lua_pushinteger(L, second);
  lua_pushinteger(L, third);
  return 3;
}

int vekz_time(lua_State *L) {
  lua_pushinteger(L, host_time());
  return 1;
}

int vekz_today(lua_State *L) {
  lua_pushnumber(L, host_today());
  return 1;
}

int vekz_vekver(lua_State *L) {
  constexpr size_t release_field = 8;
  const char *version = host_version_string();
  if (version == nullptr) version = "";
  size_t n = strnlen(version, release_field);
  lua_pushlstring(L, version, kernel_trimmed_length(version, n));
  return 1;
}

/* ---- environment variables and identifiers ------------------------------ */

constexpr int32_t env_buffer_size = 256;

int vekz_getenv(lua_State *L) {
  size_t name_length = 0;
  const char *name = luaL_checklstring(L, 1, &name_length);
  auto n = static_cast<int32_t>(name_length > INT32_MAX ? INT32_MAX : name_length);
  char buffer[env_buffer_size];
  int32_t length = 0;
  status_t status = host_get_env(name, n, buffer, env_buffer_size, &length);
  if (status_condition(status) == status_condition(status_buffer_too_small) && length > 0) {
    int32_t room = length;
    auto big = static_cast<char *>(lua_newuserdata(L, static_cast<size_t>(room)));
    length = 0;
    status = host_get_env(name, n, big, room, &length);
    if (status_failed(status)) return vekz_host_failure(L, status);
    lua_pushlstring(L, big, static_cast<size_t>(length < 0 ? 0 : length > room ? room : length));
    return 1;
  }
  /* A failure wrote nothing into the buffer: it is never a value. */
  if (status_failed(status)) return vekz_host_failure(L, status);
  if (length < 0) length = 0;
  if (length > env_buffer_size) length = env_buffer_size;
  lua_pushlstring(L, buffer, static_cast<size_t>(length));
  return 1;
}

int vekz_getuid(lua_State *L) {
  constexpr int32_t text_length = 32;
  uint8_t id[16];
  status_t status = host_user_id(id);
  if (status_failed(status)) return vekz_host_failure(L, status);
  char text[text_length];
  status = host_id_to_text(id, text, text_length);
  if (status_failed(status)) return vekz_host_failure(L, status);
  lua_pushlstring(L, text, text_length);
  return 1;
}

int vekz_getuuid(lua_State *L) {
  constexpr int32_t text_length = 36;
  constexpr uint32_t condition_not_unique = 0x202E;
  uint8_t uuid[16];
  status_t status = host_uuid_create(uuid);
  if (status != 0 && status_condition(status) != condition_not_unique)
    return vekz_host_failure(L, status);
  char text[text_length + 1];
  status = host_uuid_text(uuid, text, text_length + 1);
  if (status_failed(status)) return vekz_host_failure(L, status);
  lua_pushlstring(L, text, text_length);
  return 1;
}

/* ---- the task, the stack, messages --------------------------------------- */

/* A number argument as the host's 32-bit integer: a number outside that
 * range stands at its nearer end rather than wrapping around. */
int32_t int32_of(double value) {
  if (std::isnan(value)) return 0;
  if (value <= INT32_MIN) return INT32_MIN;
  if (value >= INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(value);
}

int vekz_abort(lua_State *L) {
  int32_t code = int32_of(luaL_optnumber(L, 1, 3));
  int32_t detail = int32_of(luaL_optnumber(L, 2, 1));
  host_abort(code, detail);
}

int vekz_traceback(lua_State *L) {
  constexpr int32_t capacity = 3000;
  /* A negative skip skips nothing; one past the stack gives "". */
  int32_t skip = std::max(int32_of(luaL_optnumber(L, 1, 0)), 0);
  int32_t limit = int32_of(luaL_optnumber(L, 2, 50));
  char buffer[capacity];
  int32_t length = 0;
  kernel_native_traceback(limit, skip, buffer, capacity, &length, "\n", 1);
  lua_pushlstring(L, buffer, static_cast<size_t>(length < 0 ? 0 : length));
  return 1;
}

int vekz_getmessage(lua_State *L) {
  int32_t catalogue =
      lua_isnoneornil(L, 1) ? formatted_log_catalogue : int32_of(luaL_checknumber(L, 1));
  int32_t number = int32_of(luaL_checknumber(L, 2));
  const char *text = nullptr;
  int32_t length = 0;
  status_t status = host_message_text(catalogue, number, &text, &length, state_environment(L));
  if (status_failed(status)) return vekz_host_failure(L, status);
  lua_pushlstring(L, text ? text : "", text && length > 0 ? static_cast<size_t>(length) : 0);
  return 1;
}

/* ---- numbers ------------------------------------------------------------- */

int vekz_toieee(lua_State *L) {
  double value = luaL_checknumber(L, 1);
  uint8_t bytes[8] = {};
  host_ieee_convert(value, bytes, 8, 0);
  lua_pushlstring(L, reinterpret_cast<const char *>(bytes), sizeof bytes);
  return 1;
}

int vekz_tolocal(lua_State *L) {
  size_t length = 0;
  const char *text = luaL_checklstring(L, 1, &length);
  double value = host_local_convert(text, static_cast<int32_t>(length > INT32_MAX ? INT32_MAX : length), 0);
  if (std::isfinite(value)) lua_pushnumber(L, value);
  else lua_pushnil(L);
  return 1;
}

/* ---- host commands, colours ---------------------------------------------- */

int vekz_system(lua_State *L) {
  size_t length = 0;
  const char *command = luaL_checklstring(L, 1, &length);
  if (length > INT32_MAX) return luaL_argerror(L, 1, "command too long");
  int32_t exit_status = 0;
  status_t status = host_system_command(command, static_cast<int32_t>(length), &exit_status);
  if (status_failed(status)) return vekz_host_failure(L, status);
  lua_pushinteger(L, exit_status);
  return 1;
}

int vekz_color_to_rgb(lua_State *L) {
  size_t length = 0;
  const char *name = luaL_checklstring(L, 1, &length);
  color_record color{};
  status_t status = host_color_to_rgb(
      name, static_cast<int32_t>(length > INT32_MAX ? INT32_MAX : length), &color, 0);
  if (status_failed(status) || color.kind == color_kind_clear) {
    lua_pushnil(L);
    return 1;
  }
  lua_createtable(L, 0, 5);
  const struct {
    const char *field;
    uint8_t value;
  } channels[] = {{"red", color.red}, {"green", color.green}, {"blue", color.blue},
                  {"alpha", color.alpha}};
  for (const auto &c : channels) {
    lua_pushinteger(L, c.value);
    lua_setfield(L, -2, c.field);
  }
  lua_pushlstring(L, color.text, sizeof color.text);
  lua_setfield(L, -2, "hex");
  return 1;
}

/* ---- registration -------------------------------------------------------- */

const luaL_Reg functions[] = {
    {"putlog", vekz_putlog},
    {"date", vekz_date},
    {"time", vekz_time},
    {"today", vekz_today},
    {"vekver", vekz_vekver},
    {"getenv", vekz_getenv},
    {"getuid", vekz_getuid},
    {"getuuid", vekz_getuuid},
    {"abort", vekz_abort},
    {"traceback", vekz_traceback},
    {"getmessage", vekz_getmessage},
    {"b64encode", vekz_b64encode},
    {"b64decode", vekz_b64decode},
    {"toieee", vekz_toieee},
    {"tolocal", vekz_tolocal},
    {"system", vekz_system},
    {"session_to_utf8", vekz_session_to_utf8},
    {"submit", vekz_submit},
    {"color_to_rgb", vekz_color_to_rgb},
    {nullptr, nullptr},
};

struct constant {
  const char *name;
  double value;
};

const constant constants[] = {
    {"deg2rad", 0.0174532925199433},
    {"gamma", 0.5772156649015329},
    {"halfpi", 1.5707963267948966},
    {"int8_max", 127},
    {"int8_min", -128},
    {"int16_max", 32767},
    {"int16_min", -32768},
    {"int32_max", 2147483647},
    {"int32_min", -2147483648.0},
    {"ln2", 0.6931471805599453},
    {"ln10", 2.302585092994046},
    {"lnr2pi", 0.9189385332046728},
    {"logbase", 2.718281828459045},
    {"macaddbig", 8.988465674311578e+307},
    {"macbig", 1.7976931348623157e+308},
    {"macbits", 8},
    {"macchar", 127},
    {"maccubebig", 5.643803094122288e+102},
    {"maccubesmall", 2.812644285236322e-102},
    {"maceps", 1.110223024625157e-16},
    {"macfbig", 1e+38},
    {"macfsmall", 1e-37},
    {"macint", 2147483647},
    {"macintdoub", 9007199254740992.0},
    {"macl2eps", 52},
    {"macl2big", 1024},
    {"macl2sml", 1022},
    {"maclogbig", 709.782712893384},
    {"maclogsmall", -708.3964185},
    {"maclong", 2147483647},
    {"macmaxdbllng", 8},
    {"macmindbllng", 3},
    {"macnchar", -128},
    {"macnint", -2147483648.0},
    {"macnlong", -2147483648.0},
    {"macnshort", -32768},
    {"macshort", 32767},
    {"macsmall", 2.2250738585072014e-308},
    {"macsmallrecip", 2.225073858507202e-308},
    {"macsqrtbig", 1.3407807929942596e+154},
    {"macsqrteps", 1.053671212772351e-08},
    {"macsqrtsmall", 1.491668147e-154},
    {"macsscpbig", 1.3407807929942597e+152},
    {"macsumbig", 1.7976931348623155e+304},
    {"macswcpbig", 2.6196213420787266e+101},
    {"mactenbig", 308},
    {"mactensmall", -308},
    {"macuint", 4294967295.0},
    {"macushort", 65535},
    {"maculong", 4294967295.0},
    {"pi", 3.141592653589793},
    {"rad2deg", 57.29577951308232},
    {"rln2", 1.4426950408889634},
    {"rsqrt2", 0.7071067811865476},
    {"rsqrt2pi", 0.3989422804014327},
    {"veknvars_max", 2147483647},
    {"veknvars_min", -2147483648.0},
    {"veknobs_max", 9.223372036854776e+18},
    {"veknobs_min", -9.223372036854776e+18},
    {"sizet_max", 1.8446744073709552e+19},
    {"sqrt2", 1.4142135623730951},
    {"sqrt2pi", 2.5066282746310007},
    {"sqrt3", 1.7320508075688772},
    {"tdsqrtpi", 1.1283791670955126},
    {"twopi", 6.283185307179586},
    {"uint8_max", 255},
    {"uint16_max", 65535},
    {"uint32_max", 4294967295.0},
    {"u_maxchvar", 32767},
    {"u_maxfmtname", 32},
    {"u_maxfuncname", 32},
    {"u_maxlabel", 256},
    {"u_maxname", 32},
    {"w_pnmlen", 260},
};

}  // namespace

int vekz_host_failure(lua_State *L, int32_t status) {
  lua_pushnil(L);
  push_host_message(L, status);
  return 2;
}

int luaopen_vekz(lua_State *L) {
  luaL_register(L, "vekz", functions);
  for (const constant &c : constants) {
    lua_pushnumber(L, c.value);
    lua_setfield(L, -2, c.name);
  }
  lua_pushliteral(L, "\\");
  lua_setfield(L, -2, "dlmpthfl");
  lua_pushnumber(L, module_message_catalogue);
  lua_setfield(L, -2, "qelmsg");
  return 1;
}

}  // namespace vek
