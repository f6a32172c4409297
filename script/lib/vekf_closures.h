/*
 * The functions that vekf.newformat, vekf.newinformat and vekf.newfunction
 * return, and what they share with the lookups.
 */
#ifndef VEK_SCRIPT_LIB_VEKF_CLOSURES_H
#define VEK_SCRIPT_LIB_VEKF_CLOSURES_H

#include <cstdint>

#include "host/format.h"
#include "lua.h"

namespace vek {

/* Upvalues: the format handle (a number), width, decimals. */
int vekf_format_closure(lua_State *L);
/* Upvalues: the informat handle (a number), width, decimals, numeric. */
int vekf_informat_closure(lua_State *L);
/* Upvalues: a userdata holding the u32 function id, a userdata holding a
 * copy of the function_descriptor. */
int vekf_function_closure(lua_State *L);

/* A host handle kept as a Lua number, and back. */
void push_handle(lua_State *L, void *handle);
void *handle_at(lua_State *L, int index);

/* Lowers value to the maximum, then raises it to the minimum. */
inline int64_t clamp_to(int64_t value, int64_t min, int64_t max) {
  if (value > max) value = max;
  if (value < min) value = min;
  return value;
}

}  // namespace vek

#endif
