/*
 * A Lua state as the script object makes it, in-process: the test plays a
 * module in a stand-in session, the state's registry holds the session's
 * environment under "vek.lua.reb", and luaL_openlibs has opened the
 * libraries.  Probes can take the place of host services.
 */
#ifndef VEK_TESTS_LUA_BUILD_RUNTIME_LUA_RUNTIME_FIXTURE_H
#define VEK_TESTS_LUA_BUILD_RUNTIME_LUA_RUNTIME_FIXTURE_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "hostkernel/session.h"
#include "lua.h"
#include "tests/support/module_session.h"

namespace vektest {

/* Puts a function in the slot of a named service for its lifetime. */
class service_probe {
 public:
  service_probe(hk::session &session, const char *service, void *function);
  ~service_probe();
  service_probe(const service_probe &) = delete;
  service_probe &operator=(const service_probe &) = delete;

 private:
  hk::session &session_;
  int table_ = -1, slot_ = -1;
  void *previous_ = nullptr;
};

/* True when the stand-in provides every named service; a test that needs
 * one it lacks skips (the stand-in traps on a missing service). */
bool services_provided(std::initializer_list<const char *> services);

#define VEKTEST_REQUIRE_SERVICES(...)                                      \
  do {                                                                     \
    if (!::vektest::services_provided({__VA_ARGS__}))                      \
      GTEST_SKIP() << "the stand-in does not provide a service needed here"; \
  } while (0)

/* A new script state: the allocator of the C library, no panic function. */
lua_State *new_script_state(void *environment);

class LuaRuntime : public ::testing::Test {
 protected:
  explicit LuaRuntime(hk::session_options options = {});
  ~LuaRuntime() override;

  /* Skips the test while the stand-in lacks the number conversions that
   * nearly every chunk needs. */
  void SetUp() override;

  /* Runs a chunk in a protected call: its results as text joined with "|"
   * (nil as "nil"), or "error: " and the message. */
  std::string run(const std::string &chunk);
  std::string run(lua_State *state, const std::string &chunk);

  /* The log as text: every line ended by a new line, the open line last. */
  std::string log_text() { return ms.session().log().text(); }
  hk::session &session() { return ms.session(); }
  void *environment() { return &ms.session().default_environment(); }

  module_session ms;
  lua_State *L = nullptr;
};

}  // namespace vektest

#endif
