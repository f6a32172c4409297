/*
 * The host objects a script state holds: one userdata per object pointer,
 * which says whether the script may end the object.
 *
 * A state keeps a weak table from object pointer to its userdata, so that
 * binding a pointer again gives the userdata it already has: the pointer is
 * checked when it is first bound and not again while a userdata of it
 * lives, and an object that ends leaves every reference to it refusing
 * further calls.  Objects the state made
 * with new_inst are kept in a second table until they end, once: through
 * the script's own term, or when the collector takes their userdata (the
 * state's close included).  Objects the host lent the script (bound from
 * a light userdata, read from the registry, or an attribute's value) are
 * never ended by it, nor are the objects the state itself stands on,
 * whatever way they came.  An object a method gives back in an out item
 * (an iterator, say) the script may end.
 */
#ifndef VEK_SCRIPT_LIB_XOB_OBJECTS_H
#define VEK_SCRIPT_LIB_XOB_OBJECTS_H

#include <cstdint>

#include "lua.h"

namespace vek {

inline constexpr char xob_meta_name[] = "vek.lua.xob.meta";

/* How an object reached the script, which decides whether it may end it. */
enum class xob_ownership : uint8_t {
  lent,    /* bound from a pointer the host lent, or an attribute's value:
            * the script never ends it */
  handed,  /* given back in a method's out item: the script may end it, once */
  made,    /* made by new_inst: ended once, by the script or by the collector */
};

/* The userdata of a bound host object. */
struct xob_cell {
  void *object;              /* null once the object has ended */
  xob_ownership ownership;
};

/* The pointers a state has checked and keeps until it closes: the script
 * object the global last held and the class manager, both of which live
 * as long as the state. */
struct xob_checked {
  void *bridge;
  void *class_manager;
};

/* Creates the tables of bound and made objects and the state's checked
 * pointers, adds __gc to the metatable on top of the stack, and pushes the
 * userdata of the checked pointers. */
void xob_open_objects(lua_State *L);

/* The state's checked pointers (the caller of a method keeps them as an
 * upvalue; this reads the registry). */
xob_checked *xob_checked_pointers(lua_State *L);

/* Pushes the userdata of object, binding it when the state has none.  A
 * pointer met for the first time must pass is_host_object; a made
 * object takes over the userdata of its pointer. */
void xob_push_cell(lua_State *L, void *object, xob_ownership ownership);

/* The userdata at index when it is a bound host object, its metatable
 * the table at meta (an absolute or pseudo-index), else null. */
inline xob_cell *xob_cell_at(lua_State *L, int index, int meta) {
  auto cell = static_cast<xob_cell *>(lua_touserdata(L, index));
  if (cell == nullptr || !lua_getmetatable(L, index)) return nullptr;
  bool bound = lua_rawequal(L, -1, meta) != 0;
  lua_pop(L, 1);
  return bound ? cell : nullptr;
}

/* Pushes "family.class" of object's class, lower case. */
void xob_push_class_name(lua_State *L, void *object);

/* Raises an error naming the object when the script may not end it. */
void xob_check_may_end(lua_State *L, const xob_cell &cell);

/* After the object of cell has ended: clears the cell and forgets the
 * pointer. */
void xob_forget(lua_State *L, xob_cell &cell);

}  // namespace vek

#endif
