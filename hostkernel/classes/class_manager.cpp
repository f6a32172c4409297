/*
 * The class manager: method 147 creates an object by family and class
 * name (143 and 146 in, the object out in 144).  Families and classes are
 * resolved without regard to case: first the stand-in's own classes, then
 * the loaded class modules, whose request handlers are asked on demand.
 */
#include <vector>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/environment.h"
#include "hostkernel/loader.h"
#include "hostkernel/messages.h"
#include "hostkernel/objects.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::status_t;

/* Asks each class module for the class; the first that defines it wins. */
status_t ask_modules(session &s, std::string_view family, std::string_view klass) {
  for (const auto &m : s.modules()) {
    if (!m->provides_classes()) continue;
    vek::class_request request{};
    request.class_name = klass.data();
    request.class_name_length = static_cast<int32_t>(klass.size());
    request.family_name = family.data();
    request.family_name_length = static_cast<int32_t>(family.size());
    void *cell = &request;
    status_t status = m->request_handler()(1, &cell);
    /* Not this module's: its inserts stand until another module answers. */
    if (vek::status_condition(status) == vek::status_condition(vek::status_unknown_class)) continue;
    return status;
  }
  return vek::status_unknown_class;
}

/* Family and class names the object system takes, else the status that
 * says which is too long. */
status_t check_names(session &s, std::string_view family, std::string_view klass) {
  if (family.size() > class_name_limit)
    return too_long(s.inserts(), "The family name", family.size(), class_name_limit);
  if (klass.size() > class_name_limit)
    return too_long(s.inserts(), "The class name", klass.size(), class_name_limit);
  return vek::status_ok;
}

std::string_view item_text(const host_arg_item *item) {
  if (item == nullptr || vek::item_type_canonical(item->type) != vek::item_type_text ||
      item->pointer == nullptr)
    return {};
  return {static_cast<const char *>(item->pointer), item->value.counted.length};
}

}  // namespace

status_t resolve_class_named(session &s, std::string_view family, std::string_view klass,
                             host_class **found) {
  *found = nullptr;
  s.inserts().clear();
  if (status_t status = check_names(s, family, klass); vek::status_failed(status)) return status;
  std::string f = upper_name(family.data(), static_cast<int32_t>(family.size()));
  std::string c = upper_name(klass.data(), static_cast<int32_t>(klass.size()));
  if (f.empty() || c.empty()) return vek::status_unknown_class;
  if ((*found = s.objects().find(f, c))) return vek::status_ok;
  status_t status = ask_modules(s, family, klass);
  if (vek::status_condition(status) == vek::status_condition(vek::status_unknown_class) ||
      (!vek::status_failed(status) && (*found = s.objects().find(f, c)) == nullptr)) {
    /* No module defines it: the last module's inserts name it, else these. */
    if (s.inserts().peek().empty()) s.inserts().set({std::string(klass), "(none loaded)"});
    return vek::status_unknown_class;
  }
  return vek::status_failed(status) ? status : vek::status_ok;
}

static status_t resolve_class(session &s, const host_arg_item *family, const host_arg_item *klass,
                       host_class **found) {
  return resolve_class_named(s, item_text(family), item_text(klass), found);
}

namespace {

status_t create_object(void *, vek::method_binding *, int64_t, int64_t count, host_arg_item *items) {
  session &s = session::current();
  host_arg_item *family = vek::find_item(items, static_cast<int32_t>(count), vek::attr_family);
  host_arg_item *klass = vek::find_item(items, static_cast<int32_t>(count), vek::attr_class);
  host_arg_item *out = vek::find_item(items, static_cast<int32_t>(count), vek::attr_out);
  if (family == nullptr || klass == nullptr) return vek::status_unknown_class;

  host_class *c = nullptr;
  status_t status = resolve_class(s, family, klass, &c);
  if (vek::status_failed(status)) return status;

  /* The constructor's list: the object item first, then every other item. */
  std::vector<host_arg_item> list;
  list.push_back(vek::item_object(0, nullptr));
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    if (item.id != vek::attr_family && item.id != vek::attr_class && item.id != vek::attr_out)
      list.push_back(item);
  });

  pool *p = &s.default_pool();
  if (host_arg_item *env = vek::find_item(items, static_cast<int32_t>(count), vek::attr_environment);
      env && env->type == vek::item_type_pointer && env->value.ptr) {
    /* Only an environment of this session gives its pool; a class may
     * take item 139 as something else (the document manager: its pool). */
    environment *e = s.find_environment(env->value.ptr);
    if (e != nullptr && e->node_pool != nullptr) p = e->node_pool;
  }
  vek::host_object context{&c->record, nullptr, p};
  status = vek::kernel_call_fixed(&context, &c->record, vek::method_new,
                                  static_cast<int32_t>(list.size()), list.data());
  void *object = list[0].type == vek::item_type_object ? list[0].value.ptr : nullptr;
  if (vek::status_failed(status)) {
    if (object) vek::object_term(object);
    if (out) out->value.ptr = nullptr;
    return status;
  }
  if (out) {
    out->type = vek::item_type_object;
    out->value.ptr = object;
  }
  return status;
}

}  // namespace

status_t create_host_object(session &s, std::string_view family, std::string_view klass,
                            std::initializer_list<host_arg_item> extra, void **out) {
  *out = nullptr;
  if (status_t status = check_names(s, family, klass); vek::status_failed(status)) return status;
  std::vector<host_arg_item> items = {
      vek::item_text(vek::attr_family, family.data(), static_cast<uint16_t>(family.size())),
      vek::item_text(vek::attr_class, klass.data(), static_cast<uint16_t>(klass.size())),
      vek::item_object(vek::attr_out, nullptr),
  };
  /* The extra items come first: constructors read item 1 by position. */
  items.insert(items.end(), extra.begin(), extra.end());
  items.push_back(vek::item_pointer(vek::attr_environment, &s.default_environment()));
  status_t status = vek::kernel_call_method(s.class_manager(), nullptr, vek::method_create_object,
                                            static_cast<int32_t>(items.size()), items.data());
  if (!vek::status_failed(status)) *out = items[2].value.ptr;
  return status;
}

void *make_class_manager(session &s) {
  object_system &objects = s.objects();
  host_class *c = objects.define("HOST", "CLASSMANAGER", "BASE.OBJECT", 0, 0, nullptr);
  objects.install(c, vek::method_create_object, create_object, vek::install_kind_method);
  void *manager = s.default_pool().allocate(c->extent, pool_flag_zero);
  auto header = static_cast<vek::host_object *>(manager);
  header->klass = &c->record;
  header->pool = &s.default_pool();
  return manager;
}

}  // namespace hk
