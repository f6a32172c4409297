/*
 * Reporting helpers shared by the script methods and the script libraries.
 */
#include "script/script_messages.h"

#include <cstring>

#include "frame/globals.h"
#include "frame/kernel_text.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/script_codes.h"

namespace vek {

namespace {

constexpr char warning_prefix[] = "WARNING:";
constexpr char error_prefix[] = "ERROR:";
// The lengths leave out the closing NUL, giving 8 and 6, because the prefixes are compared with
// text that need not end in one.
constexpr int32_t warning_prefix_length = sizeof warning_prefix - 1;
constexpr int32_t error_prefix_length = sizeof error_prefix - 1;

/* The host's text for status in buffer; its length (0 to capacity). */
int32_t host_text(void *env, status_t status, char *buffer) {
  // The result is kept within 0 to 200: -1 becomes 0 and 240 becomes 200. Both callers take a
  // length of exactly 200 as a sign that the text was cut and put dots at its end.
  int32_t n = host_rc_message_text(env, status, buffer, host_message_capacity, 0, 0);
  if (n < 0) return 0;
  return n > host_message_capacity ? host_message_capacity : n;
}

/* Drops one level prefix, then leading and trailing blanks. */
const char *strip_text(const char *text, int32_t *length) {
  int32_t n = *length;
  // At most one prefix goes, and only if text follows it: "ERROR: No space " becomes "No space",
  // while a bare "ERROR:" stays as it is.
  if (n > warning_prefix_length && std::memcmp(text, warning_prefix, warning_prefix_length) == 0) {
    text += warning_prefix_length;
    n -= warning_prefix_length;
  } else if (n > error_prefix_length &&
             std::memcmp(text, error_prefix, error_prefix_length) == 0) {
    text += error_prefix_length;
    n -= error_prefix_length;
  }
  while (n > 0 && *text == ' ') {
    ++text;
    --n;
  }
  *length = static_cast<int32_t>(kernel_trimmed_length(text, static_cast<uint64_t>(n)));
  return text;
}

void log_line(void *env, int32_t number, const char *text, size_t length) {
  host_log_catalogue_message(env, module_message_catalogue, number, 1,
                             static_cast<int64_t>(length), text);
}

}  // namespace

// Popping the value is harmless, since light userdata is a plain pointer that Lua does not own.
void *state_environment(lua_State *L) {
  lua_getfield(L, LUA_REGISTRYINDEX, registry_environment_key);
  void *env = lua_touserdata(L, -1);
  lua_pop(L, 1);
  return env;
}

int push_host_message(lua_State *L, status_t status) {
  char buffer[host_message_capacity];
  int32_t n = host_text(state_environment(L), status, buffer);
  // The dots take bytes 197 to 199. No NUL is needed, because the text is pushed with its length.
  if (n == host_message_capacity) std::memcpy(buffer + host_message_capacity - 3, "...", 3);
  const char *text = strip_text(buffer, &n);
  lua_pushlstring(L, text, static_cast<size_t>(n));
  return 1;
}

void raise_host_message(lua_State *L, void *env, status_t status) {
  // The extra byte leaves room for the NUL that the "%s" below needs. A cut text is also shortened
  // to 199 bytes, its dots in bytes 196 to 198.
  char buffer[host_message_capacity + 1];
  if (env == nullptr) env = state_environment(L);
  int32_t n = host_text(env, status, buffer);
  if (n == host_message_capacity) {
    std::memcpy(buffer + host_message_capacity - 4, "...", 3);
    n = host_message_capacity - 1;
  }
  const char *text = strip_text(buffer, &n);
  // strip_text returns a pointer into buffer, so the cast writes to this function's own array. The
  // NUL cuts off the trailing blanks too.
  const_cast<char *>(text)[n] = '\0';
  luaL_error(L, "%s", text);
  /* luaL_error does not return. */
  __builtin_unreachable();
}

status_t report_script_error(lua_State *L, void *env, int32_t number, int32_t name_length,
                             const char *name) {
  /* Read the value without converting it in place: converting a number
   * allocates, and this runs outside protected work too. */
  char number_text[32];
  const char *text = "";
  size_t length = 0;
  // Values other than strings and numbers leave the text empty, and one log line is still written
  // for them. text points into the Lua string, so the value stays on the stack until the last line
  // is logged.
  if (lua_type(L, -1) == LUA_TSTRING) {
    text = lua_tolstring(L, -1, &length);
  } else if (lua_type(L, -1) == LUA_TNUMBER) {
    int32_t n = host_format_text(number_text, sizeof number_text, "%.14g", lua_tonumber(L, -1));
    if (n < 0) n = 0;
    // The formatted length may exceed the buffer, so it is held to 31, the most that fits beside
    // the NUL.
    if (n >= static_cast<int32_t>(sizeof number_text)) n = sizeof number_text - 1;
    text = number_text;
    length = static_cast<size_t>(n);
  }

  const char *end = text + length;
  const char *line_end = static_cast<const char *>(std::memchr(text, '\n', length));
  if (line_end == nullptr) line_end = end;
  size_t first = static_cast<size_t>(line_end - text);
  if (name_length > 0)
    host_log_catalogue_message(env, module_message_catalogue, number, 2,
                               static_cast<int64_t>(name_length), name,
                               static_cast<int64_t>(first), text);
  else
    log_line(env, message_script_error, text, first);

  // For "a\n\tb" the first line is "a"; the loop then steps over the new line, finds the TAB and
  // logs "b" as a traceback line. Empty lines are logged as well.
  for (const char *line = line_end; line < end;) {
    ++line; /* past the new line */
    const char *next = static_cast<const char *>(std::memchr(line, '\n', end - line));
    if (next == nullptr) next = end;
    size_t n = static_cast<size_t>(next - line);
    if (n > 0 && *line == '\t')
      log_line(env, message_traceback_line, line + 1, n - 1);
    else
      log_line(env, message_error_line, line, n);
    line = next;
  }
  lua_pop(L, 1);
  return status_script_error;
}

int traceback_errfunc(lua_State *L) {
  // An error value that is not a string or number, such as a table, is returned unchanged, as are
  // all messages when debug.traceback is not there.
  if (!lua_isstring(L, 1)) return 1;
  lua_getfield(L, LUA_GLOBALSINDEX, "debug");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return 1;
  }
  lua_getfield(L, -1, "traceback");
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 2);
    return 1;
  }
  lua_pushvalue(L, 1);
  // Level 2 starts the traceback at the function that raised the error, leaving out this handler.
  lua_pushinteger(L, 2);
  lua_call(L, 2, 1);
  return 1;
}

void format_datetime(double value, char *buffer) {
  constexpr int32_t width = datetime_text_capacity - 1;
  unsigned char limits[16] = {};
  void *format = nullptr;
  void *env = session_default_environment();
  // Fills 21 bytes, the width of the format, and the NUL goes into the 22nd. The caller's buffer
  // must have datetime_text_capacity bytes.
  std::memset(buffer, ' ', width);
  host_format_create(env, "DATETIME", 8, 'F', limits, &format);
  host_format_apply(value, width, 2, format, buffer);
  host_format_free(env, format);
  host_lowercase_in_place(buffer, width);
  buffer[width] = '\0';
}

}  // namespace vek
