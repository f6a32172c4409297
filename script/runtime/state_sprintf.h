/*
 * state_sprintf: one conversion item rendered by the host formatter of a
 * state's print environment.
 */
#ifndef VEK_SCRIPT_RUNTIME_STATE_SPRINTF_H
#define VEK_SCRIPT_RUNTIME_STATE_SPRINTF_H

#include <stddef.h>

struct lua_State;

namespace vek {

/* Formats one item into buffer (capacity bytes, NUL-terminated, cut to
 * fit) with the host formatter; returns the length of the text. */
int state_sprintf(lua_State *L, char *buffer, size_t capacity, const char *format, ...);

}  // namespace vek

#endif
