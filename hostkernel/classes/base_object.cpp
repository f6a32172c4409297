/*
 * BASE.OBJECT: the root class.  Method 3 allocates the object, 4 frees it
 * and its stored texts, 1 and 2 set and get attributes.
 *
 * The constructor's first argument is shaped like an object: word 0 the
 * class record of the class being created (the most derived), word 2 the
 * pool to create it in.  An item 118 (pool) overrides that pool.
 */
#include <cstring>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/graph.h"
#include "host/ids.h"
#include "hostkernel/classes/doc_manager.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/layout_output/caller.h"
#include "hostkernel/classes/layout_output/output_object.h"
#include "hostkernel/classes/style_class.h"
#include "hostkernel/classes/template/store_stream_class.h"
#include "hostkernel/classes/zip/zip_states.h"
#include "hostkernel/objects.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

host_class *class_of(void *object) {
  return session::current().objects().find(vek::object_class(object));
}

vek::stored_text *stored_at(void *object, int32_t offset) {
  return reinterpret_cast<vek::stored_text *>(static_cast<char *>(object) + offset);
}

status_t base_new(void *context, method_binding *, int64_t, int64_t count, host_arg_item *items) {
  if (context == nullptr || count < 1 || items == nullptr) return vek::status_code(0x80008009u);
  auto ctx = static_cast<vek::host_object *>(context);
  host_class *c = session::current().objects().find(ctx->klass);
  if (c == nullptr) return vek::status_unknown_class;
  auto p = static_cast<pool *>(ctx->pool);
  if (auto *item = vek::find_item(items + 1, static_cast<int32_t>(count - 1), vek::attr_pool);
      item && item->type == vek::item_type_pointer && item->value.ptr)
    p = static_cast<pool *>(item->value.ptr);
  if (p == nullptr) p = &session::current().default_pool();

  void *object = p->allocate(c->extent, pool_flag_zero);
  if (object == nullptr) return vek::status_out_of_memory;
  auto header = static_cast<vek::host_object *>(object);
  header->klass = &c->record;
  header->pool = p;
  items[0].type = vek::item_type_object;
  items[0].value.ptr = object;
  return vek::status_ok;
}

status_t base_term(void *object, method_binding *, int64_t, int64_t, host_arg_item *) {
  if (object == nullptr) return vek::status_ok;
  /* Reference cells that point to the object hold no object from now on. */
  for (auto cell = static_cast<vek::reference_cell *>(static_cast<vek::host_object *>(object)->chain);
       cell != nullptr; cell = cell->next)
    cell->object = nullptr;
  auto p = static_cast<pool *>(static_cast<vek::host_object *>(object)->pool);
  if (host_class *c = class_of(object)) {
    for (auto &[id, slot] : c->attributes) {
      if (slot.stored_offset < 0 || slot.stored_type != vek::item_type_text) continue;
      vek::stored_text *t = stored_at(object, slot.stored_offset);
      if (t->text && t->capacity > 0) p->free(t->text);
      t->text = nullptr;
    }
  }
  p->free(object);
  return vek::status_ok;
}

void **stored_object_at(void *object, int32_t offset) {
  return reinterpret_cast<void **>(static_cast<char *>(object) + offset);
}

status_t set_stored(void *object, const attribute_slot &slot, const host_arg_item &item) {
  int32_t offset = slot.stored_offset;
  if (slot.stored_type == vek::item_type_object) {
    if (item.type != vek::item_type_object) return vek::status_bad_request;
    *stored_object_at(object, offset) = item.value.ptr;
    return vek::status_ok;
  }
  if (vek::item_type_canonical(item.type) != vek::item_type_text) return vek::status_code(0x80008009u);
  auto p = static_cast<pool *>(static_cast<vek::host_object *>(object)->pool);
  vek::stored_text *t = stored_at(object, offset);
  uint16_t length = item.value.counted.length;
  if (length == UINT16_MAX) return vek::status_buffer_too_small;
  auto text = static_cast<char *>(p->allocate(length + 1, 0));
  if (text == nullptr) return vek::status_out_of_memory;
  if (length) std::memcpy(text, item.pointer, length);
  text[length] = 0;
  if (t->text && t->capacity > 0) p->free(t->text);
  t->text = text;
  t->length = length;
  t->capacity = static_cast<uint16_t>(length + 1);
  return vek::status_ok;
}

status_t base_set(void *object, method_binding *, int64_t, int64_t count, host_arg_item *items) {
  host_class *c = class_of(object);
  if (c == nullptr) return vek::status_unknown_class;
  status_t result = vek::status_ok;
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    auto it = c->attributes.find(item.id);
    if (it == c->attributes.end() || it->second.stored_offset < 0) return;
    status_t s = set_stored(object, it->second, item);
    if (vek::status_failed(s)) result = s;
  });
  return result;
}

status_t base_get(void *object, method_binding *, int64_t, int64_t count, host_arg_item *items) {
  host_class *c = class_of(object);
  if (c == nullptr) return vek::status_unknown_class;
  status_t result = vek::status_ok;
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    auto it = c->attributes.find(item.id);
    if (it == c->attributes.end()) {
      result = vek::status_no_such_attribute;
      return;
    }
    const attribute_slot &slot = it->second;
    if (slot.getter) {
      status_t s = slot.getter->function(object, slot.binding, slot.getter->id, 1, &item);
      if (vek::status_failed(s)) result = s;
    } else if (slot.stored_offset >= 0 && slot.stored_type == vek::item_type_object) {
      item.type = vek::item_type_object;
      item.value.ptr = *stored_object_at(object, slot.stored_offset);
    } else if (slot.stored_offset >= 0) {
      vek::stored_text *t = stored_at(object, slot.stored_offset);
      item.type = vek::item_type_text;
      item.value.counted.length = t->text ? t->length : 0;
      item.pointer = t->text;
    }
  });
  return result;
}

status_t no_method(void *, method_binding *, int64_t, int64_t, host_arg_item *) {
  return vek::status_no_such_method;
}

}  // namespace

host_class *define_base_object(session &s) {
  object_system &objects = s.objects();
  host_class *c = objects.define("BASE", "OBJECT", "", 0, 0, nullptr);
  objects.install(c, vek::method_new, base_new, vek::install_kind_constructor);
  objects.install(c, vek::method_set_attributes, base_set, vek::install_kind_method);
  objects.install(c, vek::method_get_attributes, base_get, vek::install_kind_method);
  objects.install(c, vek::method_term, base_term, vek::install_kind_method);
  objects.install(c, 5, no_method, vek::install_kind_method);
  objects.install(c, 6, no_method, vek::install_kind_method);
  return c;
}

void define_host_classes(session &s) {
  define_base_object(s);
  s.objects().set_class_manager(make_class_manager(s));
  define_explorer(s);
  define_collections(s);
  define_item_store(s);
  define_output_data(s);
  define_event_output(s);
  define_streams(s);
  define_column_info(s);
  define_template(s);
  define_view_classes(s);
  define_graph_destinations(s);
  define_store_stream(s);
  define_style(s);
  define_doc_manager(s);
  define_zip_classes(s);
  define_layout_caller(s);
  define_layout_output(s);
}

}  // namespace hk
