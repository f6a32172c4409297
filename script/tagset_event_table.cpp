/*
 * Event tables: an event's two positional lists as the named fields of one
 * table.
 */
#include "script/tagset_event_table.h"

#include <cstring>

#include "host/services.h"
#include "script/script_protect.h"
#include "script/script_values.h"
#include "script/tagset_object.h"

namespace vek {

namespace {

constexpr int event_table_fields = 50;

/*
 * Registry, under the address of this marker: the field names of both
 * lists as strings, the variables' at 1..220 and then the options', false
 * for an element that never becomes a field.  Made once per state from the
 * name functions below, and again should the table be gone.
 */
char field_keys_marker;
constexpr int32_t first_variable_key = 1;
constexpr int32_t first_option_key = first_variable_key + event_variable_count;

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

/* Pushes the table of field names, making it when the state has none. */
void push_field_keys(lua_State *L) {
  lua_pushlightuserdata(L, &field_keys_marker);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_createtable(L, event_variable_count + event_option_count, 0);
  store_keys(L, first_variable_key, event_variable_count, event_variable_field);
  store_keys(L, first_option_key, event_option_count, event_option_field);
  lua_pushlightuserdata(L, &field_keys_marker);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

/* Elements past a list's names never become fields. */
int32_t named_count(int32_t count, int32_t names) { return count < names ? count : names; }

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
  const int table = keys + 1;
  status_t status = items_to_keyed_fields(L, table, keys, first_variable_key,
                                          named_count(variable_count, event_variable_count),
                                          variables);
  if (!status_failed(status) && options != nullptr)
    status = items_to_keyed_fields(L, table, keys, first_option_key,
                                   named_count(option_count, event_option_count), options);
  lua_remove(L, keys);
  return status;
}

}  // namespace vek
