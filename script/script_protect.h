/*
 * Lua work under protection.
 *
 * Lua errors are C++ exceptions here, and nearly every Lua API call that
 * pushes, allocates or can reach a metamethod may raise one.  No such error
 * may leave a method for the host kernel, so a method does its Lua work in
 * a work function run by script_protected, which calls it under lua_pcall
 * and keeps what it returns on the caller's stack (as a C function called
 * from Lua would).  Outside such work a method uses only calls that cannot
 * raise: lua_gettop and lua_settop, lua_type and the lua_to* readers of
 * strings, numbers, booleans and userdata, lua_pcall and lua_load, and at
 * most a few pushes of plain values (the stack has LUA_MINSTACK free slots
 * whenever the host kernel calls in).
 */
#ifndef VEK_SCRIPT_SCRIPT_PROTECT_H
#define VEK_SCRIPT_SCRIPT_PROTECT_H

#include <cstdint>

#include "host/status.h"

#include "lua.h"

namespace vek {

/* Work done under protection: returns the number of values it leaves on top. */
using script_work_fn = int (*)(lua_State *L, void *context);

/*
 * Runs work(L, context) under a protected call, with the nargs values on
 * top of the stack as its arguments (from index 1).  Returns the Lua status;
 * on success the stack holds, in place of the arguments, the results the
 * work left (all of them for LUA_MULTRET, else adjusted to nresults); on
 * failure, the error value.
 */
int script_protected(lua_State *L, script_work_fn work, void *context, int nargs, int nresults);

/* Makes room for n more values (with a margin), or raises an error. */
void script_reserve(lua_State *L, int n);

/*
 * Registers what script_protected needs in the state's registry.  Runs
 * under protection (the constructor's); script_protected registers it again
 * when a script has taken it away.
 */
void script_protect_install(lua_State *L);

/* The host status of a protected call's failure that is no script error. */
status_t script_lua_status(int lua_status);

/* Restores the stack height on every way out of a scope. */
class stack_guard {
 public:
  explicit stack_guard(lua_State *L) : L_(L), top_(L ? lua_gettop(L) : 0) {}
  ~stack_guard() {
    if (L_) lua_settop(L_, top_);
  }
  stack_guard(const stack_guard &) = delete;
  stack_guard &operator=(const stack_guard &) = delete;
  int top() const { return top_; }

 private:
  lua_State *L_;
  int top_;
};

/*
 * The exception barrier of a method: runs body() and turns any exception
 * that reaches it into a failure status, so that none leaves the module.
 */
template <typename Body>
status_t method_barrier(Body &&body) noexcept {
  try {
    return body();
  } catch (...) {
    return status_out_of_memory;
  }
}

}  // namespace vek

#endif
