/*
 * The runtime's single output primitive: pieces of text written to the
 * log of the state's print environment, one log line at a time.  The
 * registry key "vek.lua.fputs_pos" is true while a line is open.
 */
#ifndef VEK_SCRIPT_RUNTIME_LOG_FPUTS_H
#define VEK_SCRIPT_RUNTIME_LOG_FPUTS_H

#include <cstddef>

#include "lua.h"

namespace vek {

/* Writes one piece: a text beginning with a new line ends the open line
 * (and writes nothing else), one beginning with a TAB writes one blank,
 * any other text is written up to its NUL. */
void log_fputs(lua_State *L, const char *text);

/* Writes the whole of a counted text as one piece, whatever it begins
 * with or holds: how print writes a value. */
void log_put_value(lua_State *L, const char *text, size_t length);

}  // namespace vek

#endif
