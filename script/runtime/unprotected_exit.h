/*
 * unprotected_exit.h - an error with no protected call around it ends the
 * host task, not the process.
 *
 * Forced into ldo.c by the per-file table of cmake/LuaRuntime.cmake.
 * luaD_throw ends the process with exit(EXIT_FAILURE) when no protected
 * call is active (after calling the state's panic function, if it has
 * one); the stack overflows of luaD_call and luaD_precall raise through
 * luaD_throw too.  That exit is the only one in ldo.c, and here it ends the
 * host task instead (script/runtime/unprotected_exit.cpp).  <stdlib.h> is
 * read first, so that its own declaration of exit keeps its name.
 */
#ifndef VEK_SCRIPT_RUNTIME_UNPROTECTED_EXIT_H
#define VEK_SCRIPT_RUNTIME_UNPROTECTED_EXIT_H

#include <stdlib.h>

namespace vek {

[[noreturn]] void unprotected_error_exit(int status);

}  // namespace vek

#define exit(status) vek::unprotected_error_exit(status)

#endif
