/*
 * The bound and made objects of a script state, and the finalizer that
 * ends made objects the script let go of.
 */
#include "script/lib/xob_objects.h"

#include <algorithm>
#include <cstring>

#include "frame/dispatch.h"
#include "host/object.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/host_object_check.h"
#include "script/lib/xob_bind.h"
#include "script/script_keys.h"

namespace vek {

namespace {

/* Registry: object pointer (light userdata) -> its userdata, weak values. */
constexpr char bound_key[] = "vek.lua.xob.bound";
/* Registry: object pointer -> true, for made objects that have not ended. */
constexpr char made_key[] = "vek.lua.xob.made";
/* Registry: the full userdata of the state's xob_checked. */
constexpr char checked_key[] = "vek.lua.xob.checked";

/* Longest class or family name the text of an object shows. */
constexpr int32_t shown_name_limit = 256;

/* The userdata the bound table at index holds for object, or null. */
xob_cell *bound_cell(lua_State *L, int bound, void *object) {
  lua_pushlightuserdata(L, object);
  lua_rawget(L, bound);
  auto cell = static_cast<xob_cell *>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return cell;
}

/* Whether the table at index holds a value for object. */
bool holds(lua_State *L, int table, void *object) {
  lua_pushlightuserdata(L, object);
  lua_rawget(L, table);
  bool present = !lua_isnil(L, -1);
  lua_pop(L, 1);
  return present;
}

/* Sets table[object] to nil when it holds a value (so that nothing is
 * allocated, which a finalizer must not risk). */
void remove_key(lua_State *L, int table, void *object) {
  if (!holds(L, table, object)) return;
  lua_pushlightuserdata(L, object);
  lua_pushnil(L);
  lua_rawset(L, table);
}

/*
 * __gc, with the metatable, the bound table and the made table as
 * upvalues: ends a made object whose userdata the collector takes.  The
 * pointer may have been bound again after this userdata became garbage
 * (the weak table forgets it then); that userdata was made the owner and
 * ends it in its turn.  Never raises and allocates nothing.
 */
int collect_cell(lua_State *L) {
  xob_cell *cell = xob_cell_at(L, 1, lua_upvalueindex(1));
  if (cell == nullptr || cell->object == nullptr || cell->ownership != xob_ownership::made)
    return 0;
  void *object = cell->object;
  int bound = lua_upvalueindex(2), made = lua_upvalueindex(3);
  xob_cell *holder = bound_cell(L, bound, object);
  if (holder != nullptr && holder != cell) return 0;
  cell->object = nullptr;
  if (!holds(L, made, object)) return 0;
  if (holder == cell) remove_key(L, bound, object);
  remove_key(L, made, object);
  object_term(object);
  return 0;
}

/* Whether object is one the state stands on: the script object, the class
 * manager, the server, the output-data object of a tagset. */
bool state_object(lua_State *L, void *object) {
  lua_getfield(L, LUA_GLOBALSINDEX, global_object_key);
  void *global = lua_touserdata(L, -1);
  lua_pop(L, 1);
  return object == global || object == xob_checked_pointers(L)->bridge ||
         object == xob_registry_pointer(L, registry_class_manager_key) ||
         object == xob_registry_pointer(L, registry_server_key) ||
         object == xob_registry_pointer(L, registry_output_data_key);
}

/* Adds text, lower-cased by the host, to a buffer. */
void add_lower(luaL_Buffer *b, const char *text, int32_t length) {
  char piece[shown_name_limit];
  for (int32_t done = 0; done < length;) {
    int32_t n = std::min(length - done, shown_name_limit);
    std::memcpy(piece, text + done, static_cast<size_t>(n));
    host_lowercase_in_place(piece, n);
    luaL_addlstring(b, piece, static_cast<size_t>(n));
    done += n;
  }
}

}  // namespace

void xob_push_class_name(lua_State *L, void *object) {
  const class_information *info = object_class(object)->info;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  add_lower(&b, info->family_name, info->family_name_length);
  luaL_addchar(&b, '.');
  add_lower(&b, info->class_name, info->class_name_length);
  luaL_pushresult(&b);
}

void xob_open_objects(lua_State *L) {
  luaL_checkstack(L, 6, "no room to open xob");
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_setfield(L, LUA_REGISTRYINDEX, bound_key);
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, made_key);
  auto checked = static_cast<xob_checked *>(lua_newuserdata(L, sizeof(xob_checked)));
  *checked = xob_checked{nullptr, nullptr};
  lua_setfield(L, LUA_REGISTRYINDEX, checked_key);

  int meta = lua_gettop(L);
  lua_pushvalue(L, meta);
  lua_getfield(L, LUA_REGISTRYINDEX, bound_key);
  lua_getfield(L, LUA_REGISTRYINDEX, made_key);
  lua_pushcclosure(L, collect_cell, 3);
  lua_setfield(L, meta, "__gc");
  lua_getfield(L, LUA_REGISTRYINDEX, checked_key);
}

xob_checked *xob_checked_pointers(lua_State *L) {
  lua_getfield(L, LUA_REGISTRYINDEX, checked_key);
  auto checked = static_cast<xob_checked *>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (checked == nullptr) luaL_error(L, "the xob library is not open in this state");
  return checked;
}

void xob_push_cell(lua_State *L, void *object, xob_ownership ownership) {
  luaL_checkstack(L, 6, "no room to bind an object");
  lua_getfield(L, LUA_REGISTRYINDEX, bound_key);
  lua_getfield(L, LUA_REGISTRYINDEX, made_key);
  int bound = lua_gettop(L) - 1, made = bound + 1;
  if (!lua_istable(L, bound) || !lua_istable(L, made))
    luaL_error(L, "the xob library is not open in this state");

  xob_cell *cell = bound_cell(L, bound, object);
  if (cell != nullptr) {
    lua_pushlightuserdata(L, object);
    lua_rawget(L, bound);
  } else {
    if (!is_host_object(L, object))
      luaL_error(L, "can't bind a pointer that is not a host object");
    cell = static_cast<xob_cell *>(lua_newuserdata(L, sizeof(xob_cell)));
    *cell = xob_cell{object, ownership};
    luaL_getmetatable(L, xob_meta_name);
    lua_setmetatable(L, -2);
    /* A made object whose userdata is garbage but not yet finalized: this
     * one owns it now. */
    if (holds(L, made, object)) cell->ownership = xob_ownership::made;
    lua_pushlightuserdata(L, object);
    lua_pushvalue(L, -2);
    lua_rawset(L, bound);
  }
  if (ownership == xob_ownership::made) {
    cell->ownership = xob_ownership::made;
    lua_pushlightuserdata(L, object);
    lua_pushboolean(L, 1);
    lua_rawset(L, made);
  }
  lua_replace(L, bound);
  lua_settop(L, bound);
}

void xob_check_may_end(lua_State *L, const xob_cell &cell) {
  if (cell.ownership == xob_ownership::made) return;
  if (cell.ownership == xob_ownership::handed && !state_object(L, cell.object)) return;
  xob_push_class_name(L, cell.object);
  luaL_error(L, "can't end the %s object: the script does not own it", lua_tostring(L, -1));
}

void xob_forget(lua_State *L, xob_cell &cell) {
  void *object = cell.object;
  cell.object = nullptr;
  if (object == nullptr) return;
  luaL_checkstack(L, 4, "no room to forget an object");
  lua_getfield(L, LUA_REGISTRYINDEX, bound_key);
  lua_getfield(L, LUA_REGISTRYINDEX, made_key);
  int bound = lua_gettop(L) - 1, made = bound + 1;
  if (lua_istable(L, bound) && bound_cell(L, bound, object) == &cell) remove_key(L, bound, object);
  if (lua_istable(L, made)) remove_key(L, made, object);
  lua_pop(L, 2);
}

}  // namespace vek
