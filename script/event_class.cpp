/*
 * The class SCRIPT.EVENT: its definition, its constructor, the attribute
 * query answered by the owning tagset's script and kept in a cache, and
 * its destructor.
 *
 * An event object is held by its tagset's event collection, which ends it
 * when the tagset ends.  The constructor therefore hands the object to the
 * tagset only once nothing else can fail: an object whose construction
 * failed is ended by whoever asked for it, and the collection must not
 * hold it to end it a second time.  For the same reason an event object
 * ended on its own (by the output layer, or by a script through xob)
 * leaves the collection as it ends.
 */
#include <cstring>
#include <iterator>
#include <vector>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "frame/registrar.h"
#include "host/ids.h"
#include "host/services.h"
#include "script/event_object.h"
#include "script/module.h"
#include "script/script_protect.h"
#include "script/tagset_methods.h"
#include "script/tagset_object.h"

namespace vek {

namespace {

/* The longest attribute name handed to the script. */
constexpr int32_t attribute_name_limit = 32;
constexpr char answering_function[] = "get_event_attribute";

constexpr int32_t name_offset = offsetof(event_object, name);

constexpr class_member_record method_records[] = {
    member_method(method_new),
    member_method(method_get_script_attribute),
    member_method(method_term),
};

constexpr class_member_record attribute_records[] = {
    {attr_name, name_offset, member_flag_stored_text, -1, 0, item_type_text, 0, 0, {}},
};

constexpr field_flag_record field_flags[] = {
    {class_flag_stored_texts, static_cast<uint32_t>(name_offset)},
};

constexpr method_install installs[] = {
    {method_new, event_new, install_kind_constructor},
    {method_get_script_attribute, event_get_script_attribute, install_kind_method},
    {method_term, event_term, install_kind_method},
};

constexpr class_spec script_event = {
    .family = "SCRIPT",
    .class_name = "EVENT",
    .module_code = vekrun_module_code,
    .parent_name = "BASE.OBJECT",
    .instance_size = sizeof(event_object),
    .flags = class_flag_stored_texts,
    .methods = method_records,
    .has_constructor = true,
    .uninstalled_records = 0,
    .attributes = attribute_records,
    .field_flags = field_flags,
    .installs = installs,
};

event_object *event_of(void *object, const method_binding *binding) {
  return static_cast<event_object *>(instance_data(object, binding));
}

/* --- construction ---------------------------------------------------------------- */

/* A new AssociativeArray for the answers. */
status_t make_cache(void *context, void **cache) {
  host_arg_item items[4] = {item_text(attr_family, "Collection"),
                            item_text(attr_class, "AssociativeArray"),
                            item_object(attr_out, nullptr),
                            item_pointer(attr_environment, object_pool_environment(context))};
  status_t status =
      kernel_call_method(class_manager_long(context), nullptr, method_create_object, 4, items);
  if (!status_failed(status)) *cache = items[2].value.ptr;
  return status;
}

status_t construct(void *context, method_binding *binding, int64_t count, host_arg_item *items) {
  if (count < 3 || item_type_canonical(items[1].type) != item_type_text ||
      items[2].type != item_type_object || items[2].value.ptr == nullptr)
    return status_bad_request;
  host_arg_item name = item_text(attr_name, item_text_pointer(items[1]),
                                 item_text_pointer(items[1]) ? items[1].value.counted.length : 0);
  void *owner = items[2].value.ptr;

  status_t status = parent_construct(context, binding, count, items);
  if (status_failed(status)) return status;
  void *object = items[0].value.ptr;
  event_object *eo = event_of(object, binding);

  status = object_call_fixed(object, method_set_attributes, 1, &name);
  if (status_failed(status)) return status;

  const status_t made = make_cache(context, &eo->event_attribute_cache);
  if (status_failed(made)) return made;

  eo->event_owner = owner;
  host_arg_item self = item_object(0, object);
  status = kernel_call_method(owner, nullptr, method_add_event_object, 1, &self);
  if (status_failed(status)) return status;

  items[0] = item_object(attr_out, object);
  return made;
}

/* --- the attribute query ------------------------------------------------------------ */

/* The host's name of the id, cut and lower-cased: the cache key. */
int32_t attribute_key(uint32_t id, char (&key)[attribute_name_limit + 1]) {
  const char *name = nullptr;
  int32_t length = host_object_id_to_name(id, &name);
  if (name == nullptr || length < 0) length = 0;
  if (length > attribute_name_limit) length = attribute_name_limit;
  if (length > 0) std::memcpy(key, name, static_cast<size_t>(length));
  key[length] = '\0';
  host_lowercase_in_place(key, length);
  return length;
}

/* The answer kept under the key, converted into the query. */
status_t cached_answer(void *cache, const host_arg_item &key, host_arg_item *query) {
  host_arg_item kind[2] = {key, host_arg_item{}};
  kind[1].type = item_type_short;
  status_t status = kernel_call_method(cache, nullptr, method_element_type, 2, kind);
  if (status_failed(status)) return status;
  host_arg_item found[2] = {key, host_arg_item{}};
  found[1].type = kind[1].value.us;
  status = kernel_call_method(cache, nullptr, method_find, 2, found);
  if (status_failed(status)) return status;
  script_result_to_item(found[1], query);
  return status;
}

/* Asks the owner's script, keeps its first answer and converts it. */
status_t script_answer(event_object *eo, const host_arg_item &key, host_arg_item *query) {
  host_arg_item owner_name = item_query(attr_name);
  status_t status = object_call_fixed(eo->event_owner, method_get_attributes, 1, &owner_name);
  if (status_failed(status)) return status;
  const char *owner_text = item_text_pointer(owner_name);

  host_arg_item call[5] = {
      item_text(0, answering_function),
      item_list(attr_result_list, nullptr, 0),
      item_text(attr_global_value, owner_text,
                owner_text ? static_cast<uint16_t>(item_text_length(owner_name)) : 0),
      item_text(0, eo->name.text, eo->name.text ? eo->name.length : 0),
      key,
  };
  status = kernel_call_method(eo->event_owner, nullptr, method_call_function, 5, call);
  if (status_failed(status)) return status;
  if (call[1].value.counted.length == 0 || call[1].pointer == nullptr)
    return status_event_attribute_unanswered;
  const host_arg_item &first = static_cast<host_arg_item *>(call[1].pointer)[0];

  host_arg_item insert[2] = {key, first};
  insert[1].id = 0;
  status = kernel_call_method(eo->event_attribute_cache, nullptr, method_insert, 2, insert);
  if (status_failed(status)) return status;
  script_result_to_item(first, query);
  return status;
}

status_t query(event_object *eo, int64_t count, host_arg_item *items) {
  if (count < 1 || items == nullptr) return status_bad_request;
  if (eo->event_attribute_cache == nullptr || eo->event_owner == nullptr) return status_bad_request;
  char key_text[attribute_name_limit + 1];
  const int32_t length = attribute_key(items[0].id, key_text);
  const host_arg_item key = item_text(0, key_text, static_cast<uint16_t>(length));

  host_arg_item held[2] = {key, item_int(0, 0)};
  status_t status =
      kernel_call_method(eo->event_attribute_cache, nullptr, method_contains_key, 2, held);
  if (status_failed(status)) return status;
  if (held[1].value.i != 0) return cached_answer(eo->event_attribute_cache, key, &items[0]);
  return script_answer(eo, key, &items[0]);
}

/* --- the end ------------------------------------------------------------------------ */

/* The event collection of the tagset that owns the event, or null: the
 * owner's method 5037 must be the tagset's own for its instance data to be
 * a tagset's.  The tagset clears the field while it ends its events. */
void *owner_collection(void *owner) {
  const method_hash_entry *add = find_method(object_class(owner), method_add_event_object);
  if (add == nullptr || add->entry->function != tagset_add_event_object) return nullptr;
  return tagset_of(owner, add->binding)->event_collection;
}

/* Takes object out of its owner's event collection: the collection is
 * emptied, without ending what it holds, and given back the others in
 * their order. */
status_t leave_owner(void *object, event_object *eo) {
  void *collection = eo->event_owner ? owner_collection(eo->event_owner) : nullptr;
  if (collection == nullptr) return status_ok;
  host_arg_item count = item_int(attr_count, 0);
  status_t status = object_call_fixed(collection, method_get_attributes, 1, &count);
  if (status_failed(status)) return status;

  std::vector<void *> others;
  bool held = false;
  for (int32_t j = 1; j <= count.value.i; ++j) {
    host_arg_item found[2] = {item_int(0, j), item_object(0, nullptr)};
    status = kernel_call_method(collection, nullptr, method_find, 2, found);
    if (status_failed(status)) return status;
    if (found[1].value.ptr == object) held = true;
    else others.push_back(found[1].value.ptr);
  }
  if (!held) return status_ok;
  status = kernel_call_method(collection, nullptr, method_release_elements, 0, nullptr);
  for (void *other : others) {
    if (status_failed(status)) break;
    host_arg_item kept = item_object(0, other);
    status = kernel_call_method(collection, nullptr, method_insert, 1, &kept);
  }
  return status;
}

}  // namespace

status_t register_script_event(class_request *request) {
  return register_class(request, script_event);
}

status_t event_new(void *context, method_binding *binding, int64_t, int64_t count,
                   host_arg_item *items) {
  if (count < 1 || items == nullptr) return status_bad_request;
  return method_barrier([&] { return construct(context, binding, count, items); });
}

status_t event_get_script_attribute(void *object, method_binding *binding, int64_t,
                                    int64_t count, host_arg_item *items) {
  return method_barrier([&] { return query(event_of(object, binding), count, items); });
}

status_t event_term(void *object, method_binding *binding, int64_t, int64_t count,
                    host_arg_item *items) {
  method_barrier([&] {
    event_object *eo = event_of(object, binding);
    status_t left = leave_owner(object, eo);
    if (status_failed(left)) host_report_rc(nullptr, left);
    /* Cleared before it is ended: the cache is ended once. */
    if (void *cache = eo->event_attribute_cache) {
      eo->event_attribute_cache = nullptr;
      object_term(cache);
    }
    eo->event_owner = nullptr;
    return status_ok;
  });
  return method_barrier([&] {
    return kernel_call_parent(object, binding, method_term, static_cast<int32_t>(count), items);
  });
}

}  // namespace vek
