#include "hostkernel/classes/template/store_stream_class.h"

#include <memory>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/host_state.h"
#include "hostkernel/classes/state_lifecycle.h"
#include "hostkernel/classes/output_layer.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

struct store_stream_state {
  std::string bytes;
};

host_class *store_stream_class() {
  return session::current().objects().find("QEL", "STORESTREAM");
}

status_t store_stream_write_bytes(void *object, method_binding *binding, int64_t, int64_t count,
                                  host_arg_item *items) {
  auto s = binding_state<store_stream_state>(object, binding);
  const host_arg_item *bytes = vek::find_item(items, static_cast<int32_t>(count), attr_buffer);
  const host_arg_item *length = vek::find_item(items, static_cast<int32_t>(count), attr_byte_count);
  if (s == nullptr || bytes == nullptr || length == nullptr || length->value.i < 0 ||
      (length->value.i > 0 && bytes->value.ptr == nullptr))
    return vek::status_bad_request;
  s->bytes.append(static_cast<const char *>(bytes->value.ptr),
                  static_cast<size_t>(length->value.i));
  return vek::status_ok;
}

}  // namespace

void define_store_stream(session &s) {
  object_system &objects = s.objects();
  host_class *c = define_state_class<store_stream_state>(objects, "QEL", "STORESTREAM");
  objects.install(c, method_write_bytes, store_stream_write_bytes, vek::install_kind_method);
}

vek::status_t make_store_stream(session &s, void **out) {
  return create_host_object(s, "qel", "storestream", {}, out);
}

const std::string *store_stream_bytes(void *object) {
  auto state = instance_state<store_stream_state>(object, store_stream_class());
  return state ? &state->bytes : nullptr;
}

}  // namespace hk
