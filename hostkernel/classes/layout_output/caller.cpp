/*
 * Defines the host class a layout talks to while it renders, and the C++ access to its objects.
 * define_layout_caller has to run in a session before make_layout_caller can create an object
 * there. layout_caller_of then leads to the state, which the get handler answers from and the set
 * handler records into.
 */
#include "hostkernel/classes/layout_output/caller.h"

#include "frame/item_list.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/host_state.h"
#include "hostkernel/classes/state_lifecycle.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

constexpr uint16_t attr_page_name = 2701;
constexpr uint16_t attr_body_style = 5743;
constexpr uint16_t attr_page_style = 6014;
constexpr uint16_t taken_ids[] = {4852, 435, 951, 5748};

// Looked up at each call, since the class belongs to the current session's object system.
host_class *caller_class() { return session::current().objects().find("QEL", "LAYOUTCALLER"); }

// Goes through the whole list even after an unknown id. For 2701, 99, 6014 the first and third are
// filled, 99 is left as it came, and the call returns status_no_such_attribute.
status_t caller_get(void *object, method_binding *binding, int64_t, int64_t count,
                    host_arg_item *items) {
  auto *c = binding_state<layout_caller_state>(object, binding);
  if (c == nullptr) return vek::status_bad_request;
  status_t result = vek::status_ok;
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    switch (item.id) {
      case attr_page_name:
        item = vek::item_text(item.id, c->page_name.data(),
                              static_cast<uint16_t>(c->page_name.size()));
        break;
      // A style that was never set is answered as an object item with a null pointer, not as an
      // error.
      case attr_body_style: item = vek::item_object(item.id, c->body_style); break;
      case attr_page_style: item = vek::item_object(item.id, c->page_style); break;
      default: result = vek::status_no_such_attribute; break;
    }
  });
  return result;
}

status_t caller_set(void *object, method_binding *binding, int64_t, int64_t count,
                    host_arg_item *items) {
  auto *c = binding_state<layout_caller_state>(object, binding);
  if (c == nullptr) return vek::status_bad_request;
  status_t result = vek::status_ok;
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    bool known = false;
    for (uint16_t id : taken_ids) known = known || id == item.id;
    // Refuses an unlisted id or a value that is not an integer. The return leaves only the lambda,
    // so later items are still taken and earlier ones stay stored.
    if (!known || vek::item_type_canonical(item.type) != vek::item_type_int) {
      result = vek::status_no_such_attribute;
      return;
    }
    // A repeated id overwrites its entry, so the last value counts.
    c->taken[item.id] = item.value.i;
  });
  return result;
}

}  // namespace

void define_layout_caller(session &s) {
  object_system &objects = s.objects();
  host_class *c = define_state_class<layout_caller_state>(objects, "QEL", "LAYOUTCALLER");
  objects.install(c, vek::method_get_attributes, caller_get, vek::install_kind_method);
  objects.install(c, vek::method_set_attributes, caller_set, vek::install_kind_method);
}

// The lower-case names still find the class, since classes are resolved without regard to case.
vek::status_t make_layout_caller(session &s, void **out) {
  return create_host_object(s, "qel", "layoutcaller", {}, out);
}

// Null when the object is null or of another class.
layout_caller_state *layout_caller_of(void *object) {
  return instance_state<layout_caller_state>(object, caller_class());
}

}  // namespace hk
