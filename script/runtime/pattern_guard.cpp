/*
 * A bound on how deep the string library's pattern matcher recurses.
 *
 * The matcher calls itself once for every quantified item ("?", "*", "-",
 * "+") and every capture bracket that a match gets past, so its depth is
 * at most the number of those characters in the pattern (escapes and the
 * other items go on without nesting).  A pattern such as a million "a?"
 * items would overflow the C stack.  find, match, gmatch (and its old name
 * gfind) and gsub are therefore wrapped: a pattern that holds more of
 * those characters than the runtime's limit of nested C calls raises
 * "pattern too complex" before any matching, and any other call goes to
 * the library's own function unchanged.
 */
#include <cstring>

#include "lauxlib.h"
#include "lualib.h"
#include "script/runtime/replaced_functions.h"

namespace vek {

namespace {

constexpr char pattern_escape = '%';
/* The characters that may make the matcher nest one level deeper. */
constexpr char nesting_characters[] = "()?*-+";
/* A find whose pattern holds none of these is a plain search. */
constexpr char pattern_specials[] = "^$*+?.([%-";

bool nests_too_deep(const char *pattern, size_t length) {
  int nesting = 0;
  for (size_t i = 0; i < length; ++i) {
    const char c = pattern[i];
    if (c == pattern_escape) {
      ++i;
      continue;
    }
    if (c != '\0' && std::strchr(nesting_characters, c) != nullptr &&
        ++nesting > LUAI_MAXCCALLS)
      return true;
  }
  return false;
}

/* The pattern argument, when it is a string (the library's own check
 * reports anything else). */
const char *pattern_argument(lua_State *L, size_t *length) {
  return lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, length) : nullptr;
}

/* The library's function, kept as the wrapper's upvalue. */
int call_library_function(lua_State *L) {
  return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

int guarded_match(lua_State *L) {
  size_t length = 0;
  const char *pattern = pattern_argument(L, &length);
  if (pattern != nullptr && nests_too_deep(pattern, length)) luaL_error(L, "pattern too complex");
  return call_library_function(L);
}

/* find searches plainly, without the matcher, when asked to or when the
 * pattern holds no special character. */
int guarded_find(lua_State *L) {
  size_t length = 0;
  const char *pattern = pattern_argument(L, &length);
  const bool plain =
      lua_toboolean(L, 4) || (pattern && std::strpbrk(pattern, pattern_specials) == nullptr);
  if (pattern != nullptr && !plain && nests_too_deep(pattern, length))
    luaL_error(L, "pattern too complex");
  return call_library_function(L);
}

/* Puts wrapper in place of the string table's function name. */
void wrap(lua_State *L, const char *name, lua_CFunction wrapper) {
  lua_getfield(L, -1, name);
  if (lua_tocfunction(L, -1) == nullptr) {
    lua_pop(L, 1);
    return;
  }
  lua_pushcclosure(L, wrapper, 1);
  lua_setfield(L, -2, name);
}

}  // namespace

void guard_string_patterns(lua_State *L) {
  lua_getglobal(L, LUA_STRLIBNAME);
  wrap(L, "find", guarded_find);
  wrap(L, "match", guarded_match);
  wrap(L, "gmatch", guarded_match);
  wrap(L, "gsub", guarded_match);
#if defined(LUA_COMPAT_GFIND)
  lua_getfield(L, -1, "gmatch");
  lua_setfield(L, -2, "gfind");
#endif
  lua_pop(L, 1);
}

}  // namespace vek
