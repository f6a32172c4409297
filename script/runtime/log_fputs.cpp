/*
 * log_fputs and the writer of values: pieces of a log line through the
 * print environment's put services.
 */
#include "script/runtime/log_fputs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/services.h"
#include "script/runtime/print_environment.h"

namespace vek {

namespace {

constexpr char line_open_key[] = "vek.lua.fputs_pos";

/* The put mode of a piece of text, and of everything else. */
constexpr int32_t mode_text_run = -1;
constexpr int32_t mode_log = 0;

/* Marks the line open; returns 1 when this piece starts it. */
int32_t open_line(lua_State *L) {
  lua_getfield(L, LUA_REGISTRYINDEX, line_open_key);
  const bool open = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (open) return 0;
  lua_pushboolean(L, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, line_open_key);
  return 1;
}

void end_line(lua_State *L, void *environment) {
  host_log_put_endline(environment);
  lua_pushnil(L);
  lua_setfield(L, LUA_REGISTRYINDEX, line_open_key);
}

void put_piece(lua_State *L, void *environment, const char *text, size_t length) {
  int32_t new_line = open_line(L);
  host_log_put_mode(environment, mode_text_run);
  /* A text longer than the service takes goes in several calls, the later
   * ones continuing the line. */
  do {
    const auto part = static_cast<int32_t>(std::min<size_t>(length, INT32_MAX));
    host_log_put_text(environment, text, part, part, new_line);
    text += part;
    length -= static_cast<size_t>(part);
    new_line = 0;
  } while (length > 0);
  host_log_put_mode(environment, mode_log);
}

}  // namespace

void log_fputs(lua_State *L, const char *text) {
  void *environment = print_environment(L);
  if (text[0] == '\n') {
    end_line(L, environment);
  } else if (text[0] == '\t') {
    put_piece(L, environment, " ", 1);
  } else {
    put_piece(L, environment, text, std::strlen(text));
  }
}

void log_put_value(lua_State *L, const char *text, size_t length) {
  put_piece(L, print_environment(L), text, length);
}

}  // namespace vek
