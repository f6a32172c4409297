/*
 * The library functions that this runtime puts in place of stock ones
 * after opening each library (luaL_openlibs, openlibs.cpp).
 */
#ifndef VEK_SCRIPT_RUNTIME_REPLACED_FUNCTIONS_H
#define VEK_SCRIPT_RUNTIME_REPLACED_FUNCTIONS_H

#include "lua.h"

namespace vek {

/* print: the values' texts on one log line (output_functions.cpp). */
int base_print(lua_State *L);
/* debug.debug: writes its prompt and reads nothing (output_functions.cpp). */
int debug_debug(lua_State *L);

/* math.random and math.randomseed over the kernel generator (random.cpp). */
int math_random(lua_State *L);
int math_randomseed(lua_State *L);

/* Wraps the string table's pattern functions so that a pattern too deep
 * for the matcher raises "pattern too complex" (pattern_guard.cpp). */
void guard_string_patterns(lua_State *L);

/* Replaces package.loaders[2..4] with loaders that never look at a file;
 * the package table is on top of the stack (package_loaders.cpp). */
void replace_package_loaders(lua_State *L);

}  // namespace vek

#endif
