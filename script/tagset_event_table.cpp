/*
 * Event tables: an event's two positional lists as the named fields of one
 * table.
 */
#include "script/tagset_event_table.h"

#include <cstring>

#include "host/services.h"
#include "script/script_keys.h"
#include "script/script_protect.h"
#include "script/script_values.h"
#include "script/tagset_object.h"

namespace vek {

namespace {

constexpr int event_table_fields = 50;

/*
 * Registry, under the address of this marker: the strings a dispatch uses
 * on every event, so that none of them is made (and hashed) again per
 * event.  The field names of both lists, the variables' at 1..220 and then
 * the options', false for an element that never becomes a field; then the
 * names a dispatch looks up: the error handler's registry key, do_event and
 * the tagset's name (put in again whenever the name asked for differs).
 * Made once per state from the name functions below, and again should the
 * table be gone.
 */
char field_keys_marker;
constexpr int32_t first_variable_key = 1;
constexpr int32_t first_option_key = first_variable_key + event_variable_count;
constexpr int32_t error_handler_key = first_option_key + event_option_count;
constexpr int32_t event_function_key = error_handler_key + 1;
constexpr int32_t tagset_name_key = event_function_key + 1;
constexpr int32_t key_count = tagset_name_key;

constexpr char event_function[] = "do_event";

void store_keys(lua_State *L, int32_t first, int32_t count, item_name_fn name) {
  char field[field_name_capacity];
  for (int32_t i = 0; i < count; ++i) {
    field[0] = '\0';
    name(0, i, field);
    field[field_name_capacity - 1] = '\0';
    if (field[0] == '\0') lua_pushboolean(L, 0);
    else lua_pushstring(L, field);
    lua_rawseti(L, -2, first + i);
  }
}

/* Pushes the table of names, making it when the state has none. */
void push_field_keys(lua_State *L) {
  lua_pushlightuserdata(L, &field_keys_marker);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_createtable(L, key_count, 0);
  store_keys(L, first_variable_key, event_variable_count, event_variable_field);
  store_keys(L, first_option_key, event_option_count, event_option_field);
  lua_pushstring(L, registry_error_handler_key);
  lua_rawseti(L, -2, error_handler_key);
  lua_pushstring(L, event_function);
  lua_rawseti(L, -2, event_function_key);
  lua_pushlightuserdata(L, &field_keys_marker);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

/* Pushes the string name from the table at keys, storing it there first
 * when the table holds another. */
void push_tagset_name(lua_State *L, int keys, const char *name) {
  lua_rawgeti(L, keys, tagset_name_key);
  size_t length = 0;
  const char *kept = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
  if (kept != nullptr && std::strlen(name) == length && std::memcmp(kept, name, length) == 0)
    return;
  lua_pop(L, 1);
  lua_pushstring(L, name);
  lua_pushvalue(L, -1);
  lua_rawseti(L, keys, tagset_name_key);
}

/* Elements past a list's names never become fields. */
int32_t named_count(int32_t count, int32_t names) { return count < names ? count : names; }

/* Fills the table at table from both lists, naming fields from keys. */
status_t fill_event_table(lua_State *L, int table, int keys, const host_arg_item *variables,
                          int32_t variable_count, const host_arg_item *options,
                          int32_t option_count) {
  status_t status = items_to_keyed_fields(L, table, keys, first_variable_key,
                                          named_count(variable_count, event_variable_count),
                                          variables);
  if (!status_failed(status) && options != nullptr)
    status = items_to_keyed_fields(L, table, keys, first_option_key,
                                   named_count(option_count, event_option_count), options);
  return status;
}

}  // namespace

void event_variable_field(uint32_t, int32_t index, char *buffer) {
  buffer[0] = '\0';
  if (index < 0 || index >= event_variable_count) return;
  /* The names are lower case and far shorter than a field name may be. */
  std::string_view entry = event_variable_names[static_cast<size_t>(index)];
  std::memcpy(buffer, entry.data(), entry.size() + 1);
}

void event_option_field(uint32_t, int32_t index, char *buffer) {
  buffer[0] = '\0';
  if (index < 0 || index >= event_option_named) return;
  const uint32_t code = event_option_codes[index];
  if (code == 0) return;
  const char *name = nullptr;
  int32_t length = host_object_id_to_name(code, &name);
  if (name == nullptr || length <= 0) return;
  if (length > field_name_capacity - 1) length = field_name_capacity - 1;
  std::memcpy(buffer, name, static_cast<size_t>(length));
  buffer[length] = '\0';
  host_lowercase_in_place(buffer, length);
}

status_t push_event_table(lua_State *L, const host_arg_item *variables, int32_t variable_count,
                          const host_arg_item *options, int32_t option_count) {
  script_reserve(L, 2);
  push_field_keys(L);
  const int keys = lua_gettop(L);
  lua_createtable(L, 0, event_table_fields);
  status_t status =
      fill_event_table(L, keys + 1, keys, variables, variable_count, options, option_count);
  lua_remove(L, keys);
  return status;
}

status_t push_event_call(lua_State *L, const char *tagset_name, const host_arg_item *variables,
                         int32_t variable_count, const host_arg_item *options,
                         int32_t option_count) {
  /* Protected work starts with LUA_MINSTACK free slots: room for these
   * five and the name pushed over them (the fill reserves its own). */
  push_field_keys(L);
  const int keys = lua_gettop(L);
  lua_rawgeti(L, keys, error_handler_key);
  lua_gettable(L, LUA_REGISTRYINDEX);
  lua_rawgeti(L, keys, event_function_key);
  lua_gettable(L, LUA_GLOBALSINDEX);
  push_tagset_name(L, keys, tagset_name);
  lua_gettable(L, LUA_GLOBALSINDEX);
  lua_createtable(L, 0, event_table_fields);
  status_t status =
      fill_event_table(L, keys + 4, keys, variables, variable_count, options, option_count);
  lua_remove(L, keys);
  return status;
}

}  // namespace vek
