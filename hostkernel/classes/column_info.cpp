#include "hostkernel/classes/column_info.h"

#include <strings.h>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/host_state.h"
#include "hostkernel/classes/output_items.h"
#include "hostkernel/classes/output_layer.h"
#include "hostkernel/event_names.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

host_class *column_info_class() { return session::current().objects().find("QEL", "COLUMNINFO"); }

const event_value *var(const output_event &event, std::string_view name) {
  int32_t slot = event_variable_index(name);
  for (const event_setting &s : event.vars)
    if (s.slot == slot) return &s.value;
  return nullptr;
}

std::string_view text_of(const event_value *v) {
  const std::string *s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? std::string_view(*s) : std::string_view{};
}

bool integer_of(const event_value *v, int32_t *out) {
  const int32_t *i = v ? std::get_if<int32_t>(v) : nullptr;
  if (i) *out = *i;
  return i != nullptr;
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

status_t column_info_new(void *context, method_binding *binding, int64_t, int64_t count,
                         host_arg_item *items) {
  status_t status = vek::kernel_call_parent(context, binding, vek::method_new,
                                            static_cast<int32_t>(count), items);
  if (vek::status_failed(status)) return status;
  attach_state(items[0].value.ptr, binding, std::make_shared<column_info_state>());
  items[0].id = vek::attr_out;
  return vek::status_ok;
}

status_t column_info_term(void *object, method_binding *binding, int64_t, int64_t count,
                          host_arg_item *items) {
  detach_state(object, binding);
  return vek::kernel_call_parent(object, binding, vek::method_term, static_cast<int32_t>(count),
                                 items);
}

void set_integer(host_arg_item &item, int32_t value) {
  item.type = vek::item_type_int;
  item.value.i = value;
}

void set_host_string(host_arg_item &item, const owned_host_string &s) {
  item.type = vek::item_type_host_string;
  item.value.ptr = const_cast<host_string *>(&s.record);
}

status_t column_info(void *object, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  column_info_state *s = binding_state<column_info_state>(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  host_arg_item *name = vek::find_item(items, static_cast<int32_t>(count), vek::attr_name);
  if (name == nullptr || !item_is_text(*name)) return vek::status_bad_request;
  const column_record *c = s->find(item_view(*name));
  if (c == nullptr) {
    session::current().inserts().set_for(status_no_such_column, {std::string(item_view(*name))});
    return status_no_such_column;
  }
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    switch (item.id) {
      case vek::attr_description: set_host_string(item, c->label); break;
      case attr_column_format: set_host_string(item, c->format); break;
      case attr_column_type: set_integer(item, c->type); break;
      case attr_column_number: set_integer(item, c->number); break;
      case attr_column_length: set_integer(item, c->length); break;
      default: break;
    }
  });
  return vek::status_ok;
}

}  // namespace

void column_info_state::note_event(const output_event &event) {
  if (same_name(event.name, "table") && same_name(text_of(var(event, "state")), "start")) {
    columns_.clear();
    return;
  }
  if (!same_name(event.name, "colspec")) return;
  std::string_view name = text_of(var(event, "name"));
  if (name.empty()) return;
  auto column = std::make_unique<column_record>();
  column->name = name;
  column->label.assign(text_of(var(event, "label")));
  column->format.assign(text_of(var(event, "vekformat")));
  const event_value *type = var(event, "type");
  int32_t code = 0;
  bool numeric = integer_of(type, &code) ? code == column_type_numeric
                                         : (!text_of(type).empty() &&
                                            (text_of(type)[0] == 'n' || text_of(type)[0] == 'N'));
  column->type = numeric ? column_type_numeric : column_type_character;
  if (!integer_of(var(event, "colstart"), &column->number))
    column->number = static_cast<int32_t>(columns_.size()) + 1;
  integer_of(var(event, "colwidth"), &column->length);
  for (auto &existing : columns_)
    if (same_name(existing->name, name)) {
      existing = std::move(column);
      return;
    }
  columns_.push_back(std::move(column));
}

const column_record *column_info_state::find(std::string_view name) const {
  for (const auto &c : columns_)
    if (same_name(c->name, name)) return c.get();
  return nullptr;
}

column_info_state *column_info_of(void *object) {
  return instance_state<column_info_state>(object, column_info_class());
}

status_t make_column_info(void **object) {
  return create_host_object(session::current(), "qel", "columninfo", {}, object);
}

void define_column_info(session &s) {
  object_system &objects = s.objects();
  host_class *c = objects.define("QEL", "COLUMNINFO", "BASE.OBJECT", host_state_instance_size, 0,
                                 nullptr);
  objects.install(c, vek::method_new, column_info_new, vek::install_kind_constructor);
  objects.install(c, vek::method_term, column_info_term, vek::install_kind_method);
  objects.install(c, method_column_info, column_info, vek::install_kind_method);
}

}  // namespace hk
