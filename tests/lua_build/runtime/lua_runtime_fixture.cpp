#include "tests/lua_build/runtime/lua_runtime_fixture.h"

#include <cstdlib>
#include <cstring>

#include "hostkernel/service.h"
#include "hostkernel/service_tables.h"
#include "lauxlib.h"
#include "lualib.h"

namespace vektest {

service_probe::service_probe(hk::session &session, const char *service, void *function)
    : session_(session) {
  for (const hk::service_info &s : hk::service_tables::all()) {
    if (std::strcmp(s.name, service) == 0) {
      table_ = s.table;
      slot_ = s.slot;
    }
  }
  if (table_ < 0) {
    ADD_FAILURE() << "no service " << service;
    return;
  }
  previous_ = session_.services().set(table_, slot_, function);
}

service_probe::~service_probe() {
  if (table_ >= 0) session_.services().set(table_, slot_, previous_);
}

bool services_provided(std::initializer_list<const char *> services) {
  for (const char *name : services)
    if (hk::find_service(name) == nullptr) return false;
  return true;
}

namespace {

void *c_allocator(void *, void *block, size_t, size_t new_size) {
  if (new_size == 0) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, new_size);
}

}  // namespace

lua_State *new_script_state(void *environment) {
  lua_State *state = lua_newstate(c_allocator, nullptr);
  if (state == nullptr) return nullptr;
  lua_gc(state, LUA_GCSTOP, 0);
  luaL_openlibs(state);
  lua_gc(state, LUA_GCRESTART, 0);
  lua_pushlightuserdata(state, environment);
  lua_setfield(state, LUA_REGISTRYINDEX, "vek.lua.reb");
  return state;
}

LuaRuntime::LuaRuntime(hk::session_options options) : ms(options) {
  L = new_script_state(environment());
}

void LuaRuntime::SetUp() {
  VEKTEST_REQUIRE_SERVICES("host_format_text", "host_text_to_double", "host_text_to_integer");
}

LuaRuntime::~LuaRuntime() {
  if (L != nullptr) lua_close(L);
}

std::string LuaRuntime::run(const std::string &chunk) { return run(L, chunk); }

std::string LuaRuntime::run(lua_State *state, const std::string &chunk) {
  const int top = lua_gettop(state);
  if (luaL_loadbuffer(state, chunk.data(), chunk.size(), "=test") != 0 ||
      lua_pcall(state, 0, LUA_MULTRET, 0) != 0) {
    std::string error = std::string("error: ") + lua_tostring(state, -1);
    lua_settop(state, top);
    return error;
  }
  std::string results;
  for (int i = top + 1; i <= lua_gettop(state); ++i) {
    if (i > top + 1) results += '|';
    size_t length = 0;
    if (lua_isnil(state, i)) {
      results += "nil";
    } else if (lua_isboolean(state, i)) {
      results += lua_toboolean(state, i) ? "true" : "false";
    } else if (const char *text = lua_tolstring(state, i, &length)) {
      results.append(text, length);
    } else {
      results += luaL_typename(state, i);
    }
  }
  lua_settop(state, top);
  return results;
}

}  // namespace vektest
