/*
 * TEMPLATE.TEMPLATE: the parent of the template classes.  Its part of the
 * instance data is vek::template_part; word 0 points at the template's
 * option bits, which the stand-in keeps in word 1 of that part.  A
 * template delivers through the output-delivery context current when it
 * is made (word 2; none when no context is open).  Its own part holds
 * nothing that is stored: 183 (store) and 184 (load) succeed without
 * writing or reading, so that a derived class stores after them.
 */
#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/template.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/objects.h"
#include "hostkernel/output_contexts.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

status_t template_new(void *context, method_binding *binding, int64_t, int64_t count,
                      host_arg_item *items) {
  if (count < 1 || items == nullptr) return vek::status_bad_request;
  status_t status =
      vek::kernel_call_parent(context, binding, vek::method_new, static_cast<int32_t>(count), items);
  if (vek::status_failed(status)) return status;
  auto part = static_cast<vek::template_part *>(vek::instance_data(items[0].value.ptr, binding));
  part->options = reinterpret_cast<const uint8_t *>(&part->reserved1);
  part->delivery = current_output_context(session::current());
  return status;
}

status_t template_store_nothing(void *, method_binding *, int64_t, int64_t, host_arg_item *) {
  return vek::status_ok;
}

}  // namespace

void define_template(session &s) {
  object_system &objects = s.objects();
  host_class *c = objects.define("TEMPLATE", "TEMPLATE", "BASE.OBJECT",
                                 static_cast<int32_t>(vek::template_part_size), 0, nullptr);
  objects.install(c, vek::method_new, template_new, vek::install_kind_constructor);
  objects.install(c, vek::method_store, template_store_nothing, vek::install_kind_method);
  objects.install(c, vek::method_load, template_store_nothing, vek::install_kind_method);
  define_template_query(s, c);
}

}  // namespace hk
