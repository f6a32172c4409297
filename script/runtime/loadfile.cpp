/*
 * luaL_loadfile: scripts reach no file through Lua itself, so loading a
 * file always fails, with the message a failed open (or, without a name,
 * a failed read of standard input) gives.  loadfile and dofile come here.
 */
#include "lauxlib.h"

namespace {

struct load_file_state {
  bool extra_line;
};

/* The chunk reader: one new line when asked for, otherwise nothing. */
const char *getF(lua_State *, void *data, size_t *size) {
  auto state = static_cast<load_file_state *>(data);
  if (state->extra_line) {
    state->extra_line = false;
    *size = 1;
    return "\n";
  }
  return nullptr;
}

/* Replaces the chunk name at name_index with "cannot <what> <name>: error". */
int file_error(lua_State *L, const char *what, int name_index) {
  const char *file_name = lua_tostring(L, name_index) + 1;
  lua_pushfstring(L, "cannot %s %s: %s", what, file_name, "error");
  lua_remove(L, name_index);
  return LUA_ERRFILE;
}

}  // namespace

LUALIB_API int luaL_loadfile(lua_State *L, const char *file_name) {
  const int name_index = lua_gettop(L) + 1;
  if (file_name != nullptr) {
    lua_pushfstring(L, "@%s", file_name);
    return file_error(L, "open", name_index);
  }
  lua_pushliteral(L, "=stdin");
  load_file_state state{false};
  lua_load(L, getF, &state, lua_tostring(L, -1));
  lua_settop(L, name_index);
  return file_error(L, "read", name_index);
}
