/*
 * format_items.h - conversion items rendered by the host formatter.
 *
 * Forced into lstrlib.c (string.format renders each conversion item, with
 * its flags, width and precision, by sprintf) and lobject.c
 * (lua_pushfstring renders its "%p" item by sprintf) by the per-file table
 * of cmake/LuaRuntime.cmake.  Each of those sprintf calls writes into a
 * local array of a function that has the state in L, so the macro hands
 * the state and the array's size to state_sprintf.  <stdio.h> is read
 * first, so that its own declaration of sprintf keeps its name.
 */
#ifndef VEK_SCRIPT_RUNTIME_FORMAT_ITEMS_H
#define VEK_SCRIPT_RUNTIME_FORMAT_ITEMS_H

#include <stdio.h>

#include "script/runtime/state_sprintf.h"

namespace vek {

/* The size of the item's array; anything but an array does not compile. */
template <size_t N>
constexpr size_t item_capacity(char (&)[N]) {
  return N;
}

}  // namespace vek

#define sprintf(buffer, ...) \
  vek::state_sprintf(L, (buffer), vek::item_capacity(buffer), __VA_ARGS__)

#endif
