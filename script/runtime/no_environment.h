/*
 * no_environment.h - the package library consults no environment variable.
 *
 * Forced into loadlib.c by the per-file table of cmake/LuaRuntime.cmake.
 * Its only getenv call asks for LUA_PATH or LUA_CPATH when the library
 * opens; answering null gives package.path and package.cpath their fixed
 * defaults (luaconf.h).  <stdlib.h> is read first, so that its own
 * declaration of getenv keeps its name.
 */
#ifndef VEK_SCRIPT_RUNTIME_NO_ENVIRONMENT_H
#define VEK_SCRIPT_RUNTIME_NO_ENVIRONMENT_H

#include <stdlib.h>

#define getenv(name) (static_cast<void>(name), static_cast<char *>(nullptr))

#endif
