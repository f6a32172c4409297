/*
 * How script code and the methods that run it report: a host status as
 * text for a script, a script error with its traceback to the host log, the
 * error function of every protected call, and host datetime values as text.
 */
#ifndef VEK_SCRIPT_SCRIPT_MESSAGES_H
#define VEK_SCRIPT_SCRIPT_MESSAGES_H

#include <cstdint>

#include "host/status.h"
#include "lua.h"
#include "script/script_keys.h"

namespace vek {

/* Room for the host's text of a status. */
constexpr int32_t host_message_capacity = 200;

/* Pushes the host's text for status without its "ERROR:"/"WARNING:" and
 * blanks; returns 1. */
int push_host_message(lua_State *L, status_t status);

/* Raises a script error whose message is the host's text for status (env
 * null: the state's environment).  Does not return. */
[[noreturn]] void raise_host_message(lua_State *L, void *env, status_t status);

/*
 * Writes the error value on top of the stack to the log: the first line as
 * message number (name and line as inserts) or, without a name, as message
 * 1136; each further line as message 930 (a traceback line, without its
 * TAB) or 931.  Pops the error value and returns status_script_error.
 * Raises no Lua error, so it may be called outside protected work.
 */
status_t report_script_error(lua_State *L, void *env, int32_t number, int32_t name_length,
                             const char *name);

/* The error function of protected script calls: the error message with the
 * traceback that debug.traceback adds. */
int traceback_errfunc(lua_State *L);

/* Room for format_datetime's text and its NUL. */
constexpr int32_t datetime_text_capacity = 22;

/* Renders a host datetime value as the host's DATETIME21.2, lower-cased. */
void format_datetime(double value, char *buffer);

/* The state's environment handle (from the registry), or null. */
void *state_environment(lua_State *L);

}  // namespace vek

#endif
