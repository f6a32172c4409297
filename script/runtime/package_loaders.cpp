/*
 * The Lua, C and C-root loaders of the package library: they search the
 * path templates as the stock ones do but never look at a file, so each
 * one answers the message that lists every file it would have tried.
 * Like the stock loaders, they read package.path and package.cpath from
 * their environment, the package table.
 */
#include <cstring>

#include "lauxlib.h"
#include "script/runtime/replaced_functions.h"

namespace vek {

namespace {

/* Pushes the next template of a path and returns the rest of the path, or
 * returns null when no template is left (empty templates are skipped). */
const char *push_next_template(lua_State *L, const char *path) {
  while (*path == *LUA_PATHSEP) ++path;
  if (*path == '\0') return nullptr;
  const char *end = std::strchr(path, *LUA_PATHSEP);
  if (end == nullptr) end = path + std::strlen(path);
  lua_pushlstring(L, path, static_cast<size_t>(end - path));
  return end;
}

/* Pushes the message "\n\tno file '...'" for every template of
 * package.<path_name>, with the module name (its dots made directory
 * separators) in place of the mark. */
void push_files_not_found(lua_State *L, const char *name, const char *path_name) {
  name = luaL_gsub(L, name, ".", LUA_DIRSEP);
  lua_getfield(L, LUA_ENVIRONINDEX, path_name);
  const char *path = lua_tostring(L, -1);
  if (path == nullptr) luaL_error(L, LUA_QL("package.%s") " must be a string", path_name);
  lua_pushliteral(L, "");
  while ((path = push_next_template(L, path)) != nullptr) {
    const char *file_name = luaL_gsub(L, lua_tostring(L, -1), LUA_PATH_MARK, name);
    lua_remove(L, -2);
    lua_pushfstring(L, "\n\tno file " LUA_QS, file_name);
    lua_remove(L, -2);
    lua_concat(L, 2);
  }
}

int loader_Lua(lua_State *L) {
  push_files_not_found(L, luaL_checkstring(L, 1), "path");
  return 1;
}

int loader_C(lua_State *L) {
  push_files_not_found(L, luaL_checkstring(L, 1), "cpath");
  return 1;
}

/* A module a.b.c is also looked for as the C library of its root, a. */
int loader_Croot(lua_State *L) {
  const char *name = luaL_checkstring(L, 1);
  const char *dot = std::strchr(name, '.');
  if (dot == nullptr) return 0;
  lua_pushlstring(L, name, static_cast<size_t>(dot - name));
  push_files_not_found(L, lua_tostring(L, -1), "cpath");
  return 1;
}

}  // namespace

void replace_package_loaders(lua_State *L) {
  static constexpr lua_CFunction loaders[] = {loader_Lua, loader_C, loader_Croot};
  lua_getfield(L, -1, "loaders");
  int index = 2;
  for (lua_CFunction loader : loaders) {
    lua_pushcfunction(L, loader);
    lua_pushvalue(L, -3);
    lua_setfenv(L, -2);
    lua_rawseti(L, -2, index++);
  }
  lua_pop(L, 1);
}

}  // namespace vek
