/*
 * The constructor and destructor of a class whose objects keep a C++
 * state (host_state.h): the parent makes the object, then a fresh T is
 * attached; ending detaches it before the parent ends the object.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_STATE_LIFECYCLE_H
#define VEK_HOSTKERNEL_CLASSES_STATE_LIFECYCLE_H

#include <memory>

#include "hostkernel/classes/host_state.h"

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

}  // namespace hk

#endif
