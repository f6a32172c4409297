/*
 * The functions of vekz that live in files of their own.
 */
#ifndef VEK_SCRIPT_LIB_VEKZ_FUNCTIONS_H
#define VEK_SCRIPT_LIB_VEKZ_FUNCTIONS_H

#include "lua.h"

namespace vek {

int vekz_b64encode(lua_State *L);        /* vekz_base64.cpp */
int vekz_b64decode(lua_State *L);
int vekz_submit(lua_State *L);           /* vekz_submit.cpp */
int vekz_session_to_utf8(lua_State *L);  /* vekz_utf8.cpp */

/* Pushes nil and the host's text for status; returns 2. */
int vekz_host_failure(lua_State *L, int32_t status);

}  // namespace vek

#endif
