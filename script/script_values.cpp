/*
 * Item lists and host collections as script values (method 6134 and its
 * helpers).
 */
#include "script/script_values.h"

#include <cstring>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "frame/kernel_text.h"
#include "host/ids.h"
#include "host/services.h"
#include "script/script_messages.h"
#include "script/script_object.h"
#include "script/script_protect.h"

namespace vek {

namespace {

constexpr char list_class[] = "List";
constexpr char map_class[] = "AssociativeArray";

enum class collection_kind { other, list, map };

// Goes by the class name alone, so a collection class with a different name counts as other, as do
// a null object and a nameless class.
collection_kind kind_of(void *collection) {
  if (collection == nullptr) return collection_kind::other;
  const class_information *info = object_class(collection)->info;
  const char *name = info->class_name;
  int32_t length = info->class_name_length;
  if (name == nullptr) return collection_kind::other;
  if (kernel_name_equal(name, length, list_class, sizeof list_class - 1))
    return collection_kind::list;
  if (kernel_name_equal(name, length, map_class, sizeof map_class - 1))
    return collection_kind::map;
  return collection_kind::other;
}

status_t element_count(void *collection, int32_t *count) {
  host_arg_item item = item_int(attr_count, 0);
  // The count is written even when the call fails, so callers test the status first; a negative
  // count becomes 0.
  status_t status = object_call_fixed(collection, method_get_attributes, 1, &item);
  *count = item.value.i > 0 ? item.value.i : 0;
  return status;
}

void push_text(lua_State *L, const host_arg_item &item) {
  const char *text = item_text_pointer(item);
  // The length is passed on, so NUL bytes inside the text survive; a null text becomes the empty
  // string.
  size_t length = text ? item_text_length(item) : 0;
  lua_pushlstring(L, text ? text : "", length);
}

/* Pushes element j of a list (key, then value) and stores it. */
/* The first warning of a conversion is kept in *warning. */
status_t keep(status_t status, status_t *warning) {
  // Positive statuses are warnings. Only the first is remembered, and the status itself is
  // returned unchanged so that the caller can still test for failure.
  if (status > 0 && *warning == status_ok) *warning = status;
  return status;
}

// Works in two calls: the first asks for the element's type, the second reads the element as that
// type.
status_t list_element(void *list, lua_State *L, int32_t j, status_t *warning) {
  host_arg_item ask[2] = {item_int(0, j), {}};
  ask[1].type = item_type_short;
  status_t status = keep(kernel_call_method(list, nullptr, method_element_type, 2, ask), warning);
  if (status_failed(status)) return status;
  uint16_t type = item_type_canonical(static_cast<uint16_t>(ask[1].value.s));
  // Other element types are skipped without an error, which leaves a gap: an int, an object and a
  // text give keys 1 and 3.
  if (type != item_type_int && type != item_type_double && type != item_type_text)
    return status_ok;
  host_arg_item read[2] = {item_int(0, j), {}};
  read[1].type = type;
  status = keep(kernel_call_method(list, nullptr, method_find, 2, read), warning);
  if (status_failed(status)) return status;
  lua_pushinteger(L, j);
  switch (type) {
    case item_type_int: lua_pushinteger(L, read[1].value.i); break;
    case item_type_double:
      // Storing nil leaves the key absent, so a missing number also makes a gap in the table.
      if (double_is_missing(read[1].value.d)) lua_pushnil(L);
      else lua_pushnumber(L, read[1].value.d);
      break;
    default: push_text(L, read[1]); break;
  }
  lua_settable(L, -3);
  return status_ok;
}

status_t list_to_table(void *list, lua_State *L, int32_t count, status_t *warning) {
  // The count only sizes the table in advance. On a failure the partly filled table stays on the
  // stack for collection_to_table to remove.
  lua_createtable(L, 0, count);
  for (int32_t j = 1; j <= count; ++j) {
    status_t status = list_element(list, L, j, warning);
    if (status_failed(status)) return status;
  }
  return status_ok;
}

status_t at_end(void *iterator, bool *end, status_t *warning) {
  host_arg_item item = item_int(attr_iter_at_end, 0);
  status_t status = keep(object_call_fixed(iterator, method_get_attributes, 1, &item), warning);
  *end = item.value.i != 0;
  return status;
}

status_t map_entries(void *iterator, lua_State *L, status_t *warning) {
  bool end = false;
  // Tested before the first read, so an empty map reads no entry.
  status_t status = at_end(iterator, &end, warning);
  while (!status_failed(status) && !end) {
    host_arg_item entry[2] = {{}, {}};
    entry[0].id = attr_iter_key;
    // Key and value are both requested as text, so map values reach the script as strings, unlike
    // the numbers of a list.
    entry[0].type = item_type_text;
    entry[1].id = attr_iter_value;
    entry[1].type = item_type_text;
    status = keep(object_call_fixed(iterator, method_get_attributes, 2, entry), warning);
    if (status_failed(status)) return status;
    push_text(L, entry[0]);
    push_text(L, entry[1]);
    lua_settable(L, -3);
    status = keep(kernel_call_method(iterator, nullptr, method_advance, 0, nullptr), warning);
    if (status_failed(status)) return status;
    status = at_end(iterator, &end, warning);
  }
  // Warnings have already gone to *warning, so only a failure is passed on.
  return status_failed(status) ? status : status_ok;
}

status_t map_to_table(void *map, lua_State *L, int32_t count, status_t *warning) {
  lua_createtable(L, 0, count);
  host_arg_item out = item_object(0, nullptr);
  status_t status = keep(kernel_call_method(map, nullptr, method_iterate, 1, &out), warning);
  if (status_failed(status)) return status;
  void *iterator = out.value.ptr;
  // No iterator means no entries: the empty table stays as the result.
  if (iterator == nullptr) return status_ok;
  /* The iterator is ended however the walk ends, a Lua error included. */
  struct iterator_end {
    void *iterator;
    ~iterator_end() { object_term(iterator); }
  } ender{iterator};
  return map_entries(iterator, L, warning);
}

void push_positional(lua_State *L, const host_arg_item &item) {
  // Pushes at most one value. A type not listed pushes nothing, so the values after it move down
  // one position. Unlike in push_field_value, a char becomes an integer and a missing double is
  // passed as it is.
  switch (item_type_canonical(item.type)) {
    case item_type_char: lua_pushinteger(L, item.value.bytes[0]); break;
    case item_type_short: lua_pushinteger(L, item.value.s); break;
    case item_type_int: lua_pushinteger(L, item.value.i); break;
    case item_type_double: lua_pushnumber(L, item.value.d); break;
    case item_type_cstring: lua_pushstring(L, item.value.cstr); break;
    case item_type_object: lua_pushlightuserdata(L, item.value.ptr); break;
    case item_type_boolean: lua_pushboolean(L, item.value.counted.boolean != 0); break;
    case item_type_text: push_text(L, item); break;
    case item_type_float: lua_pushnumber(L, item.value.f); break;
    case item_type_uint: lua_pushinteger(L, static_cast<lua_Integer>(item.value.u)); break;
    case item_type_ushort: lua_pushinteger(L, item.value.us); break;
    case item_type_uint_number: lua_pushnumber(L, static_cast<lua_Number>(item.value.u)); break;
    default: break;
  }
}

/* The value of a global named by a text item. */
void push_global(lua_State *L, const host_arg_item &item) {
  push_text(L, item);
  // Replaces the name with the global's value, nil when it is not set; a metamethod of the globals
  // table may run and raise an error.
  lua_gettable(L, LUA_GLOBALSINDEX);
}

/* A field of items_to_fields: pushes the value, or nothing. */
status_t push_field_value(lua_State *L, const host_arg_item &item) {
  // A NUL char, a missing double, an empty text and an object that is no collection push nothing,
  // so their fields stay absent. Callers compare the stack height to learn whether a value came.
  switch (item_type_canonical(item.type)) {
    case item_type_char: {
      char c = static_cast<char>(item.value.bytes[0]);
      if (c != '\0') lua_pushlstring(L, &c, 1);
      return status_ok;
    }
    case item_type_int: lua_pushinteger(L, item.value.i); return status_ok;
    case item_type_double:
      if (!double_is_missing(item.value.d)) lua_pushnumber(L, item.value.d);
      return status_ok;
    case item_type_object:
      if (kind_of(item.value.ptr) == collection_kind::other) return status_ok;
      return collection_to_table(item.value.ptr, L);
    case item_type_boolean: lua_pushboolean(L, item.value.counted.boolean != 0); return status_ok;
    case item_type_text:
      if (item_text_pointer(item) != nullptr && item_text_length(item) > 0) push_text(L, item);
      return status_ok;
    default: return status_ok;
  }
}

/*
 * The index of the first item from i on whose id is not 0, or count.  A
 * positional list is mostly absent elements; eight ids are tested at once.
 */
int32_t next_present(const host_arg_item *items, int32_t i, int32_t count) {
  // With 20 items and only id 13 set, the block 0 to 7 is skipped, the block 8 to 15 stops the
  // loop, and the single steps below go from 8 to 13. They also cover a tail shorter than eight.
  for (; i + 8 <= count; i += 8) {
    const host_arg_item *p = items + i;
    if ((p[0].id | p[1].id | p[2].id | p[3].id | p[4].id | p[5].id | p[6].id | p[7].id) != 0)
      break;
  }
  while (i < count && items[i].id == 0) ++i;
  return i;
}

}  // namespace

bool double_is_missing(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  // True when all eleven exponent bits are set, which covers infinities as well as NaNs. 1.0 has
  // the exponent 0x3FF and is not missing.
  return ((bits >> 52) & 0x7FF) == 0x7FF;
}

void name_of_id(uint32_t id, int32_t, char *buffer) {
  const char *name = nullptr;
  int32_t length = host_object_id_to_name(id, &name);
  if (name == nullptr || length < 0) length = 0;
  // The buffer must hold id_name_limit + 1 bytes. An unknown id leaves an empty name, which makes
  // items_to_fields skip the item.
  if (length > id_name_limit) length = id_name_limit;
  if (length > 0) std::memcpy(buffer, name, static_cast<size_t>(length));
  buffer[length] = '\0';
  if (length > 0) host_lowercase_in_place(buffer, length);
}

// Expects the table to fill on top of the stack and leaves it there.
status_t items_to_fields(lua_State *L, int32_t count, const host_arg_item *items,
                         item_name_fn name) {
  if (items == nullptr) return status_ok;
  script_reserve(L, 4);
  char field[field_name_capacity];
  for (int32_t i = 0; i < count; ++i) {
    const host_arg_item &item = items[i];
    if (item.id == 0) continue;
    if (item.type == 0 || item.type == item_type_u64_ref || item.type == item_type_pointer)
      continue;
    // Emptied first, so a name function that writes nothing causes the item to be skipped instead
    // of reusing the previous name.
    field[0] = '\0';
    name(item.id, i, field);
    field[field_name_capacity - 1] = '\0';
    if (field[0] == '\0') continue;
    int top = lua_gettop(L);
    status_t status = push_field_value(L, item);
    // With the value on top the table is at -2. The field is stored before the status is tested,
    // so a nested table that came with a warning is kept.
    if (lua_gettop(L) > top) lua_setfield(L, -2, field);
    if (status != status_ok) return status;
  }
  return status_ok;
}

// The name of item i is the string at keys[first + i]: with first 1, item 3 uses keys[4]. Both
// table indices must be absolute, because the pushes below would shift relative ones.
status_t items_to_keyed_fields(lua_State *L, int table, int keys, int32_t first, int32_t count,
                               const host_arg_item *items) {
  if (items == nullptr) return status_ok;
  script_reserve(L, 4);
  const int top = lua_gettop(L);
  for (int32_t i = next_present(items, 0, count); i < count; i = next_present(items, i + 1, count)) {
    const host_arg_item &item = items[i];
    if (item.type == 0 || item.type == item_type_u64_ref || item.type == item_type_pointer)
      continue;
    lua_rawgeti(L, keys, first + i);
    // A slot without a string name means the item has no field, so it is passed over.
    if (lua_type(L, -1) != LUA_TSTRING) {
      lua_settop(L, top);
      continue;
    }
    status_t status = push_field_value(L, item);
    // The key sits at top + 1, so a greater height means a value follows it. The raw store takes
    // both and runs no metamethod; otherwise the lone key is dropped.
    if (lua_gettop(L) > top + 1) lua_rawset(L, table);
    else lua_settop(L, top);
    if (status != status_ok) return status;
  }
  return status_ok;
}

// Leaves one table on the stack or nothing: an object of another kind, an empty collection and a
// failure push no value. The result may be a warning together with a table.
status_t collection_to_table(void *collection, lua_State *L) {
  collection_kind kind = kind_of(collection);
  if (kind == collection_kind::other) return status_ok;
  int32_t count = 0;
  status_t status = element_count(collection, &count);
  if (status_failed(status) || count == 0) return status;
  status_t warning = status;
  int top = lua_gettop(L);
  script_reserve(L, 4);
  status = kind == collection_kind::list ? list_to_table(collection, L, count, &warning)
                                         : map_to_table(collection, L, count, &warning);
  if (status_failed(status)) {
    // Removes the partly filled table and anything above it, so a failure leaves the stack as it
    // was.
    lua_settop(L, top);
    return status;
  }
  return warning;
}

status_t push_item_values(lua_State *L, int32_t count, const host_arg_item *items) {
  if (items == nullptr || count <= 0) return status_ok;
  // One slot per item is enough, since each case leaves at most one value; the margin and the
  // helpers' own reservations cover the temporaries.
  script_reserve(L, count);
  for (int32_t i = 0; i < count; ++i) {
    const host_arg_item &item = items[i];
    switch (item.id) {
      case 0: push_positional(L, item); break;
      case attr_global_value: push_global(L, item); break;
      case attr_assoc_value: {
        status_t status = collection_to_table(item.value.ptr, L);
        // Only failures end the loop; a warning from the conversion is not passed on. An empty
        // collection adds no argument at all.
        if (status_failed(status)) return status;
        break;
      }
      case attr_continuation: {
        if (item.type != item_type_list) break;
        // For a list item the text length is its number of elements; here it sizes the table.
        lua_createtable(L, 0, item_text_length(item));
        status_t status = items_to_fields(L, item_text_length(item),
                                          static_cast<const host_arg_item *>(item.pointer),
                                          name_of_id);
        if (status_failed(status)) return status;
        break;
      }
      default: break;
    }
  }
  return status_ok;
}

/* --- method 6134 ----------------------------------------------------------- */

namespace {

// Kept per thread, so a mark set on one thread does not affect a push on another.
thread_local lua_State *push_in_place_state = nullptr;

/* True once for the state that was marked. */
bool take_push_in_place(lua_State *L) {
  bool marked = push_in_place_state == L;
  // Cleared even when another state was marked, so a mark lasts for one push call at most.
  push_in_place_state = nullptr;
  return marked;
}

struct push_call {
  int32_t count;
  const host_arg_item *items;
  status_t status;
};

int push_work(lua_State *L, void *context) {
  auto call = static_cast<push_call *>(context);
  // The return value must be the number of pushed values, so the host status travels in the call
  // record.
  call->status = push_item_values(L, call->count, call->items);
  return lua_gettop(L);
}

}  // namespace

void mark_push_in_place(lua_State *L) { push_in_place_state = L; }
void clear_push_in_place() { push_in_place_state = nullptr; }

status_t script_push_arguments(void *object, method_binding *binding, int64_t, int64_t count,
                               host_arg_item *items) {
  script_object *so = script_of(object, binding);
  lua_State *L = so->state;
  if (L == nullptr) return status_out_of_memory;
  // Clamps the 64-bit count: a negative one becomes 0, one beyond the 32-bit range becomes
  // INT32_MAX.
  int32_t n = count < 0 ? 0 : count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
  /* Called by protected work of this object's methods: push in place, and
   * let a Lua error reach that work's protected call. */
  if (take_push_in_place(L)) return push_item_values(L, n, items);
  return method_barrier([&]() -> status_t {
    int top = lua_gettop(L);
    push_call call{n, items, status_ok};
    int result = script_protected(L, push_work, &call, 0, LUA_MULTRET);
    // The pushed values stay on the stack for the caller, who has to restore the height.
    if (result == 0) return call.status;
    status_t status = result == LUA_ERRRUN
                          ? report_script_error(L, so->environment, 0, 0, nullptr)
                          : script_lua_status(result);
    // Drops the error value, but only after the report above has had the chance to read it.
    lua_settop(L, top);
    return status;
  });
}

}  // namespace vek
