/*
 * Protected work: a C function kept in the registry calls the work
 * function, so that lua_pcall can run it and leave its results in place.
 */
#include "script/script_protect.h"

#include "lauxlib.h"

namespace vek {

namespace {

/* Registry key (a light userdata) of the trampoline. */
char trampoline_key;

/* Extra slots every reservation adds for the pushes around its values. */
constexpr int reserve_margin = 8;

struct work_call {
  script_work_fn work;
  void *context;
};

int trampoline(lua_State *L) {
  auto call = static_cast<work_call *>(lua_touserdata(L, 1));
  lua_remove(L, 1);
  return call->work(L, call->context);
}

int install_work(lua_State *L) {
  script_protect_install(L);
  return 0;
}

/* Pushes the trampoline when the registry holds it (no allocation). */
bool push_trampoline(lua_State *L) {
  lua_pushlightuserdata(L, &trampoline_key);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_tocfunction(L, -1) == trampoline) return true;
  lua_pop(L, 1);
  return false;
}

}  // namespace

void script_protect_install(lua_State *L) {
  lua_pushlightuserdata(L, &trampoline_key);
  lua_pushcfunction(L, trampoline);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

int script_protected(lua_State *L, script_work_fn work, void *context, int nargs, int nresults) {
  if (!push_trampoline(L)) {
    int status = lua_cpcall(L, install_work, nullptr);
    if (status == 0 && !push_trampoline(L)) {
      status = LUA_ERRMEM;
      lua_pushnil(L);
    }
    if (status != 0) {
      /* The error value takes the place of the arguments. */
      lua_insert(L, -(nargs + 1));
      lua_pop(L, nargs);
      return status;
    }
  }
  work_call call{work, context};
  lua_insert(L, -(nargs + 1));
  lua_pushlightuserdata(L, &call);
  lua_insert(L, -(nargs + 1));
  return lua_pcall(L, nargs + 1, nresults, 0);
}

void script_reserve(lua_State *L, int n) {
  if (n < 0 || n > LUAI_MAXCSTACK || !lua_checkstack(L, n + reserve_margin))
    luaL_error(L, "stack overflow (%d values)", n);
}

status_t script_lua_status(int lua_status) {
  switch (lua_status) {
    case 0: return status_ok;
    case LUA_ERRERR: return status_error_in_error_handler;
    default: return status_out_of_memory;
  }
}

}  // namespace vek
