/*
 * Event tables: an event's two positional lists as the named fields of one
 * table.
 */
#include "script/tagset_event_table.h"

#include <cstring>

#include "host/services.h"
#include "script/script_values.h"
#include "script/tagset_object.h"

namespace vek {

namespace {

constexpr int event_table_fields = 50;

}  // namespace

void event_variable_field(uint32_t, int32_t index, char *buffer) {
  buffer[0] = '\0';
  if (index < 0 || index >= event_variable_count) return;
  /* The names are lower case and far shorter than a field name may be. */
  const event_variable_name &entry = event_variable_names[index];
  std::memcpy(buffer, entry.name, static_cast<size_t>(entry.length) + 1);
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
  lua_createtable(L, 0, event_table_fields);
  status_t status = items_to_fields(L, variable_count, variables, event_variable_field);
  if (status_failed(status) || options == nullptr) return status;
  return items_to_fields(L, option_count, options, event_option_field);
}

}  // namespace vek
