/*
 * The constructor and destructor of a class whose objects keep a C++
 * state (host_state.h): the parent makes the object, then a fresh T is
 * attached; ending detaches it before the parent ends the object.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_STATE_LIFECYCLE_H
#define VEK_HOSTKERNEL_CLASSES_STATE_LIFECYCLE_H

#include <memory>

#include "hostkernel/classes/host_state.h"
#include "hostkernel/objects.h"

namespace hk {

template <typename T>
vek::status_t state_object_new(void *context, vek::method_binding *binding, int64_t,
                               int64_t count, vek::host_arg_item *items) {
  vek::status_t status = vek::kernel_call_parent(context, binding, vek::method_new,
                                                 static_cast<int32_t>(count), items);
  if (vek::status_failed(status)) return status;
  attach_state(items[0].value.ptr, binding, std::make_shared<T>());
  return status;
}

inline vek::status_t state_object_term(void *object, vek::method_binding *binding, int64_t,
                                       int64_t count, vek::host_arg_item *items) {
  detach_state(object, binding);
  return vek::kernel_call_parent(object, binding, vek::method_term, static_cast<int32_t>(count),
                                 items);
}

/* A class FAMILY.NAME below BASE.OBJECT whose objects keep a T, with the
 * constructor and destructor above installed. */
template <typename T>
host_class *define_state_class(object_system &objects, const char *family, const char *name) {
  host_class *c =
      objects.define(family, name, "BASE.OBJECT", host_state_instance_size, 0, nullptr);
  objects.install(c, vek::method_new, state_object_new<T>, vek::install_kind_constructor);
  objects.install(c, vek::method_term, state_object_term, vek::install_kind_method);
  return c;
}

}  // namespace hk

#endif
