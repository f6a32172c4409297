/*
 * Method 263 of TEMPLATE.TEMPLATE: a template's values by query items,
 * after two leading items (type 26, and a pointer to the caller's scratch
 * cell).  Stored text attributes of the derived class (4235, 4236) come
 * from the object itself; the KPI index (309), TS URL (551), section (858)
 * and print-service version (613, a host string) are the values method 1
 * set, kept beside the object.  A value never set answers empty or 0; the
 * KPI index answers 1, the report's first series.
 */
#include <string>
#include <unordered_map>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/graph_ids.h"
#include "host/ids.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/host_strings.h"
#include "hostkernel/objects.h"
#include "hostkernel/services/area_state.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

struct template_values {
  int32_t kpi_index = 1;      /* the report's first series */
  std::string ts_url;
  int32_t section = 0;
  std::string version;
  bool has_version = false;
};

/* Kept apart from the template's own state, which the object's key holds. */
struct template_values_table {
  std::unordered_map<void *, template_values> values;
};

template_values &values_of(void *object) { return area_state<template_values_table>().values[object]; }

std::string text_of(const host_arg_item &item) {
  if (vek::item_type_canonical(item.type) == vek::item_type_host_string && item.value.ptr) {
    auto s = static_cast<const host_string *>(item.value.ptr);
    return std::string(s->text, static_cast<size_t>(s->length));
  }
  if (vek::item_type_canonical(item.type) != vek::item_type_text || item.pointer == nullptr) return {};
  return std::string(static_cast<const char *>(item.pointer), item.value.counted.length);
}

status_t template_set(void *object, method_binding *binding, int64_t, int64_t count,
                      host_arg_item *items) {
  template_values &v = values_of(object);
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    switch (item.id) {
      case vek::attr_kpi_index: v.kpi_index = item.value.i; break;
      case vek::attr_ts_url: v.ts_url = text_of(item); break;
      case vek::attr_section: v.section = item.value.i; break;
      case vek::attr_print_version:
        v.version = text_of(item);
        v.has_version = true;
        break;
      default: break;
    }
  });
  return vek::kernel_call_parent(object, binding, vek::method_set_attributes,
                                 static_cast<int32_t>(count), items);
}

status_t template_query(void *object, method_binding *, int64_t, int64_t count, host_arg_item *items) {
  if (count < 2 || items == nullptr) return vek::status_bad_request;
  template_values &v = values_of(object);
  for (int64_t i = 2; i < count; ++i) {
    host_arg_item &item = items[i];
    switch (item.id) {
      case vek::attr_kpi_index: item.value.i = v.kpi_index; break;
      case vek::attr_section: item.value.i = v.section; break;
      case vek::attr_ts_url:
        item.value.counted.length = static_cast<uint16_t>(v.ts_url.size());
        item.pointer = v.ts_url.data();
        break;
      case vek::attr_print_version:
        item.value.ptr = v.has_version ? intern_host_string(v.version) : nullptr;
        break;
      default: {
        /* A stored attribute of the object's own class. */
        status_t status = vek::object_call_fixed(object, vek::method_get_attributes, 1, &item);
        if (vek::status_failed(status) && status != vek::status_no_such_attribute) return status;
        if (status == vek::status_no_such_attribute) {
          item.value.counted.length = 0;
          item.pointer = nullptr;
        }
        break;
      }
    }
  }
  return vek::status_ok;
}

}  // namespace

void define_template_query(session &s, host_class *template_class) {
  object_system &objects = s.objects();
  objects.install(template_class, vek::method_template_query, template_query, vek::install_kind_method);
  objects.install(template_class, vek::method_set_attributes, template_set, vek::install_kind_method);
}

}  // namespace hk
