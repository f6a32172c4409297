/*
 * Host items as script values: item lists pushed as values or stored as the
 * fields of a table, and host collections as tables.  These functions push
 * and so may raise Lua errors: they run inside protected work.
 */
#ifndef VEK_SCRIPT_SCRIPT_VALUES_H
#define VEK_SCRIPT_SCRIPT_VALUES_H

#include <cstdint>

#include "host/item.h"
#include "host/status.h"
#include "lua.h"

namespace vek {

/* Room for a field name and its NUL. */
constexpr int32_t field_name_capacity = 257;
/* Longest name name_of_id gives. */
constexpr int32_t id_name_limit = 32;

/* Writes the field name of item index with id into buffer (of
 * field_name_capacity bytes), lower case and NUL-terminated; an empty name
 * skips the item. */
using item_name_fn = void (*)(uint32_t id, int32_t index, char *buffer);

/* The host's name of the id, cut to 32 characters, lower-cased. */
void name_of_id(uint32_t id, int32_t index, char *buffer);

/* True for a double whose exponent bits are all ones (a missing value). */
bool double_is_missing(double value);

/*
 * Stores the items as fields of the table on top of the stack (which stays
 * there).  Returns 0, or the first non-zero status of a collection's host
 * calls, which ends the conversion.
 */
status_t items_to_fields(lua_State *L, int32_t count, const host_arg_item *items,
                         item_name_fn name);

/*
 * items_to_fields with the names made beforehand: the field name of item i
 * is the string at index first + i of the table at keys (an absolute
 * index), and an item whose entry is no string is skipped.  The items are
 * stored raw into the table at table (an absolute index), which must be a
 * table without a metatable: the same fields items_to_fields stores.
 */
status_t items_to_keyed_fields(lua_State *L, int table, int keys, int32_t first, int32_t count,
                               const host_arg_item *items);

/*
 * Pushes a "List" or "AssociativeArray" collection as a table; pushes
 * nothing for an empty collection or an object of another class.  A
 * negative status of a host call ends the conversion (nothing pushed).
 */
status_t collection_to_table(void *collection, lua_State *L);

/* Pushes the values of an item list as method 6134 does: one value per
 * item, nothing for items it does not convert. */
status_t push_item_values(lua_State *L, int32_t count, const host_arg_item *items);

/*
 * Protected work that dispatches method 6134 itself marks the state first,
 * so that the method pushes in place on that work's stack and a Lua error
 * reaches that work's protected call.  The method takes the mark; a call
 * of 6134 from anywhere else pushes under a protected call of its own.
 */
void mark_push_in_place(lua_State *L);
void clear_push_in_place();

}  // namespace vek

#endif
