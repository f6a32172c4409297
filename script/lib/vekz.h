/*
 * The script library vekz: the log, dates and times, the release,
 * environment variables, identifiers, message texts, Base64, IEEE numbers,
 * host commands, text in UTF-8, code submission, colours, the native stack,
 * aborting the task, and numeric constants.
 */
#ifndef VEK_SCRIPT_LIB_VEKZ_H
#define VEK_SCRIPT_LIB_VEKZ_H

#include "lua.h"

namespace vek {

/* Opens the library as the global table vekz and returns it. */
int luaopen_vekz(lua_State *L);

}  // namespace vek

#endif
