/*
 * Collection.List and Collection.AssociativeArray, and the iterator that
 * method 178 makes.
 *
 * Elements keep the item type they were inserted with (4, 32, 55 and 56
 * read as 3, 20, 1 and 20).  Texts, keys included, are copied on insert;
 * every other value is kept as its 8-byte value word and pointer, so a
 * type-7 value is an opaque 64-bit word that comes back as it went in.
 * Lists and queries (types 28 and 15) are not elements.
 *
 *   List              164 insert {0, type, value}: appends
 *                     176 element type ({0,3,j}, {0,2}): the type in the
 *                         second item's 16-bit value
 *                     175 find ({0,3,j}, {0,...}): the element's type and
 *                         value in the second item; j counts from 1
 *   AssociativeArray  164 insert ({0,20,key}, {0,type,value}): a new key
 *                         goes last, a known key gets the new value
 *                     175 find ({0,20,key}, {0,...}): as for a List;
 *                         an absent key gives 0x80008026
 *                     166 contains key ({0,20,key}, {0,3}): 1 or 0 in
 *                         the second item
 *                     176 element type ({0,20,key}, {0,2}): as for a List
 *   both              attribute 158 count (type 3) through method 2
 *                     178 iterate {0,12}: an iterator object
 *
 * Iteration follows insertion order.  The iterator answers 185 and 186 (the
 * key, or for a List the position as text), 187 (the value: as text when
 * the asking item has type 20 and the value is a number, else with its own
 * type) and 188 (1 at the end, type 3) through method 2; 195 advances, 4
 * ends it.  An iterator keeps the elements alive after its collection ends.
 * Texts handed out stay valid until the collection changes or ends.
 */
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "host/status.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/formatter.h"
#include "hostkernel/objects.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

struct element {
  uint16_t type = 0;
  uint64_t word = 0;          /* the item's value area */
  void *pointer = nullptr;
  std::string text;           /* type 20 */
};

struct collection_state {
  bool associative = false;
  std::vector<std::string> keys;
  std::vector<element> values;
  std::unordered_map<std::string, size_t> index;
};

struct iterator_state {
  std::shared_ptr<collection_state> collection;
  size_t position = 0;
  std::string key_text;
  std::string value_text;
};

constexpr const char *family_name = "COLLECTION";

bool item_is_text(const host_arg_item &item) {
  return vek::item_type_canonical(item.type) == vek::item_type_text;
}

std::string item_string(const host_arg_item &item) {
  if (item.pointer == nullptr) return {};
  return std::string(static_cast<const char *>(item.pointer), item.value.counted.length);
}

/* The element an item stands for; false when the item cannot be kept. */
bool element_of(const host_arg_item &item, element *e) {
  uint16_t type = vek::item_type_canonical(item.type);
  if (type == 0 || type == vek::item_type_list || type == vek::item_type_query) return false;
  if (type == vek::item_type_cstring) {
    e->type = vek::item_type_text;
    e->text = item.value.cstr ? item.value.cstr : "";
    return e->text.size() <= UINT16_MAX;
  }
  e->type = type;
  if (type == vek::item_type_text) {
    e->text = item_string(item);
    return true;
  }
  e->word = item.value.u64;
  e->pointer = item.pointer;
  return true;
}

void put_element(const element &e, host_arg_item *item) {
  item->type = e.type;
  if (e.type == vek::item_type_text) {
    item->value.u64 = 0;
    item->value.counted.length = static_cast<uint16_t>(e.text.size());
    item->pointer = const_cast<char *>(e.text.data());
  } else {
    item->value.u64 = e.word;
    item->pointer = e.pointer;
  }
}

/* The text of a numeric element, for an asker that wants text. */
bool number_text(const element &e, std::string *out) {
  host_arg_item item{};
  item.value.u64 = e.word;
  char buffer[64];
  switch (e.type) {
    case vek::item_type_int: std::snprintf(buffer, sizeof buffer, "%d", item.value.i); break;
    case vek::item_type_double: std::snprintf(buffer, sizeof buffer, "%.14g", item.value.d); break;
    case vek::item_type_short: std::snprintf(buffer, sizeof buffer, "%d", item.value.s); break;
    case vek::item_type_uint:
    case vek::item_type_uint_number: std::snprintf(buffer, sizeof buffer, "%u", item.value.u); break;
    default: return false;
  }
  *out = buffer;
  return true;
}

collection_state *state_of(void *object, const method_binding *binding) {
  return *static_cast<collection_state **>(vek::instance_data(object, binding));
}

status_t not_found() { return vek::status_key_not_found; }

/* Position j (from 1) of a List, or the entry of a key. */
element *locate(collection_state *c, const host_arg_item &key) {
  if (c->associative) {
    if (!item_is_text(key)) return nullptr;
    auto it = c->index.find(item_string(key));
    return it == c->index.end() ? nullptr : &c->values[it->second];
  }
  if (vek::item_type_canonical(key.type) != vek::item_type_int) return nullptr;
  int32_t j = key.value.i;
  if (j < 1 || static_cast<size_t>(j) > c->values.size()) return nullptr;
  return &c->values[static_cast<size_t>(j) - 1];
}

/* ---- the collections ---- */

status_t collection_new(void *context, method_binding *binding, int64_t id, int64_t count,
                        host_arg_item *items, bool associative) {
  status_t s = vek::kernel_call_parent(context, binding, vek::method_new,
                                       static_cast<int32_t>(count), items);
  if (vek::status_failed(s)) return s;
  void *object = items[0].value.ptr;
  auto state = std::make_shared<collection_state>();
  state->associative = associative;
  *static_cast<collection_state **>(vek::instance_data(object, binding)) =
      session::current().states().attach(object, state);
  return s;
}

status_t list_new(void *context, method_binding *b, int64_t id, int64_t n, host_arg_item *items) {
  return collection_new(context, b, id, n, items, false);
}

status_t array_new(void *context, method_binding *b, int64_t id, int64_t n, host_arg_item *items) {
  return collection_new(context, b, id, n, items, true);
}

status_t collection_term(void *object, method_binding *binding, int64_t id, int64_t count,
                         host_arg_item *items) {
  session::current().states().detach(object);
  return vek::kernel_call_parent(object, binding, vek::method_term, static_cast<int32_t>(count),
                                 items);
}

/* Method 170: empties the collection; with mode 4 (release_mode_end_elements)
 * the objects it holds are ended first, each once. */
status_t collection_release(void *object, method_binding *binding, int64_t, int64_t count,
                            host_arg_item *items) {
  collection_state *c = state_of(object, binding);
  host_arg_item *mode = vek::find_item(items, static_cast<int32_t>(count), vek::attr_release_mode);
  bool end_objects = mode && vek::item_type_canonical(mode->type) == vek::item_type_int &&
                     mode->value.i == vek::release_mode_end_elements;
  std::vector<element> held = std::move(c->values);
  c->values.clear();
  c->keys.clear();
  c->index.clear();
  if (end_objects)
    for (const element &e : held)
      if (e.type == vek::item_type_object && e.word != 0)
        vek::object_term(reinterpret_cast<void *>(e.word));
  return vek::status_ok;
}

status_t collection_count(void *object, method_binding *binding, int64_t, int64_t,
                          host_arg_item *item) {
  item->type = vek::item_type_int;
  item->value.u64 = 0;
  item->value.i = static_cast<int32_t>(state_of(object, binding)->values.size());
  return vek::status_ok;
}

status_t collection_insert(void *object, method_binding *binding, int64_t, int64_t count,
                           host_arg_item *items) {
  collection_state *c = state_of(object, binding);
  element e;
  if (!c->associative) {
    if (count < 1 || !element_of(items[0], &e)) return vek::status_bad_request;
    c->values.push_back(std::move(e));
    return vek::status_ok;
  }
  if (count < 2 || !item_is_text(items[0]) || !element_of(items[1], &e))
    return vek::status_bad_request;
  std::string key = item_string(items[0]);
  auto [it, added] = c->index.emplace(key, c->values.size());
  if (added) {
    c->keys.push_back(std::move(key));
    c->values.push_back(std::move(e));
  } else {
    c->values[it->second] = std::move(e);
  }
  return vek::status_ok;
}

status_t collection_find(void *object, method_binding *binding, int64_t, int64_t count,
                         host_arg_item *items) {
  if (count < 2) return vek::status_bad_request;
  element *e = locate(state_of(object, binding), items[0]);
  if (e == nullptr) return not_found();
  put_element(*e, &items[1]);
  return vek::status_ok;
}

status_t collection_element_type(void *object, method_binding *binding, int64_t, int64_t count,
                                 host_arg_item *items) {
  if (count < 2) return vek::status_bad_request;
  element *e = locate(state_of(object, binding), items[0]);
  if (e == nullptr) return not_found();
  items[1].value.u64 = 0;
  items[1].value.us = e->type;
  return vek::status_ok;
}

status_t array_contains_key(void *object, method_binding *binding, int64_t, int64_t count,
                            host_arg_item *items) {
  if (count < 2 || !item_is_text(items[0])) return vek::status_bad_request;
  const bool held = locate(state_of(object, binding), items[0]) != nullptr;
  items[1].type = vek::item_type_int;
  items[1].value.u64 = 0;
  items[1].value.i = held ? 1 : 0;
  return vek::status_ok;
}

/* ---- iterators ---- */

host_class *iterator_class() {
  return session::current().objects().find(family_name, "ITERATOR");
}

iterator_state *iteration_of(void *object, const method_binding *binding) {
  return *static_cast<iterator_state **>(vek::instance_data(object, binding));
}

bool at_end(const iterator_state *it) { return it->position >= it->collection->values.size(); }

status_t collection_iterate(void *object, method_binding *binding, int64_t, int64_t count,
                            host_arg_item *items) {
  if (count < 1) return vek::status_bad_request;
  session &s = session::current();
  host_class *k = iterator_class();
  vek::host_object context{&k->record, nullptr, static_cast<vek::host_object *>(object)->pool};
  host_arg_item made = vek::item_object(0, nullptr);
  status_t st = vek::kernel_call_fixed(&context, &k->record, vek::method_new, 1, &made);
  if (vek::status_failed(st)) return st;
  void *iterator = made.value.ptr;
  auto state = std::make_shared<iterator_state>();
  state->collection = s.states().shared<collection_state>(object);
  auto slot = reinterpret_cast<iterator_state **>(static_cast<char *>(iterator) +
                                                  k->record.instance_offset);
  *slot = s.states().attach(iterator, state);
  items[0].type = vek::item_type_object;
  items[0].value.ptr = iterator;
  return vek::status_ok;
}

status_t iterator_term(void *object, method_binding *binding, int64_t, int64_t count,
                       host_arg_item *items) {
  session::current().states().detach(object);
  return vek::kernel_call_parent(object, binding, vek::method_term, static_cast<int32_t>(count),
                                 items);
}

status_t iterator_advance(void *object, method_binding *binding, int64_t, int64_t,
                          host_arg_item *) {
  iterator_state *it = iteration_of(object, binding);
  if (!at_end(it)) ++it->position;
  return vek::status_ok;
}

status_t iterator_at_end(void *object, method_binding *binding, int64_t, int64_t,
                         host_arg_item *item) {
  item->type = vek::item_type_int;
  item->value.u64 = 0;
  item->value.i = at_end(iteration_of(object, binding)) ? 1 : 0;
  return vek::status_ok;
}

status_t iterator_key(void *object, method_binding *binding, int64_t, int64_t,
                      host_arg_item *item) {
  iterator_state *it = iteration_of(object, binding);
  if (at_end(it)) return not_found();
  const collection_state &c = *it->collection;
  it->key_text = c.associative ? c.keys[it->position] : std::to_string(it->position + 1);
  item->type = vek::item_type_text;
  item->value.u64 = 0;
  item->value.counted.length = static_cast<uint16_t>(std::min<size_t>(it->key_text.size(), UINT16_MAX));
  item->pointer = it->key_text.data();
  return vek::status_ok;
}

status_t iterator_value(void *object, method_binding *binding, int64_t, int64_t,
                        host_arg_item *item) {
  iterator_state *it = iteration_of(object, binding);
  if (at_end(it)) return not_found();
  const element &e = it->collection->values[it->position];
  if (item_is_text(*item) && e.type != vek::item_type_text && number_text(e, &it->value_text)) {
    item->type = vek::item_type_text;
    item->value.u64 = 0;
    item->value.counted.length = static_cast<uint16_t>(it->value_text.size());
    item->pointer = it->value_text.data();
    return vek::status_ok;
  }
  put_element(e, item);
  return vek::status_ok;
}

host_class *define_collection(session &s, const char *name, vek::method_fn constructor) {
  object_system &objects = s.objects();
  host_class *c = objects.define(family_name, name, "BASE.OBJECT", sizeof(void *), 0, nullptr);
  objects.install(c, vek::method_new, constructor, vek::install_kind_constructor);
  objects.install(c, vek::method_term, collection_term, vek::install_kind_method);
  objects.install(c, vek::method_insert, collection_insert, vek::install_kind_method);
  objects.install(c, vek::method_find, collection_find, vek::install_kind_method);
  objects.install(c, vek::method_iterate, collection_iterate, vek::install_kind_method);
  objects.install(c, vek::method_release_elements, collection_release, vek::install_kind_method);
  objects.install(c, vek::attr_count, collection_count, vek::install_kind_getter);
  return c;
}

}  // namespace

void define_collections(session &s) {
  object_system &objects = s.objects();
  host_class *list = define_collection(s, "LIST", list_new);
  objects.install(list, vek::method_element_type, collection_element_type,
                  vek::install_kind_method);
  host_class *array = define_collection(s, "ASSOCIATIVEARRAY", array_new);
  objects.install(array, vek::method_contains_key, array_contains_key, vek::install_kind_method);
  objects.install(array, vek::method_element_type, collection_element_type,
                  vek::install_kind_method);

  host_class *it = objects.define(family_name, "ITERATOR", "BASE.OBJECT", sizeof(void *), 0, nullptr);
  objects.install(it, vek::method_term, iterator_term, vek::install_kind_method);
  objects.install(it, vek::method_advance, iterator_advance, vek::install_kind_method);
  objects.install(it, vek::attr_iter_key, iterator_key, vek::install_kind_getter);
  objects.install(it, vek::attr_iter_name, iterator_key, vek::install_kind_getter);
  objects.install(it, vek::attr_iter_value, iterator_value, vek::install_kind_getter);
  objects.install(it, vek::attr_iter_at_end, iterator_at_end, vek::install_kind_getter);
}

}  // namespace hk
