/*
 * The script library vekhttp: HTTP clients over the host's HTTP
 * extension, their requests, and the script functions those call back.
 */
#ifndef VEK_SCRIPT_LIB_VEKHTTP_H
#define VEK_SCRIPT_LIB_VEKHTTP_H

#include "lua.h"

namespace vek {

/* Opens the library as the global table vekhttp and returns it. */
int luaopen_vekhttp(lua_State *L);

/* The request methods (vekhttp_request.cpp). */
int vekhttp_head(lua_State *L);
int vekhttp_get(lua_State *L);
int vekhttp_post(lua_State *L);
int vekhttp_put(lua_State *L);
int vekhttp_delete(lua_State *L);
int vekhttp_trace(lua_State *L);

}  // namespace vek

#endif
