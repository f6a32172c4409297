/*
 * The script library xmlparser: parsers over the host's XML extension
 * whose events call the script's functions, and streams that feed them
 * from script functions.
 */
#ifndef VEK_SCRIPT_LIB_XMLPARSER_H
#define VEK_SCRIPT_LIB_XMLPARSER_H

#include "lua.h"

namespace vek {

/* Opens the library as the global table xmlparser and returns it. */
int luaopen_xmlparser(lua_State *L);

}  // namespace vek

#endif
