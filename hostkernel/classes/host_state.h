/*
 * C++ state of the stand-in's own host objects.  The session keeps the
 * state (so that it goes with the session when nobody ends the object);
 * the first word of the object's instance block points at it.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_HOST_STATE_H
#define VEK_HOSTKERNEL_CLASSES_HOST_STATE_H

#include <memory>

#include "frame/dispatch.h"
#include "hostkernel/objects.h"
#include "hostkernel/session.h"

namespace hk {

/* The instance block of a host state object holds this one word. */
constexpr int32_t host_state_instance_size = sizeof(void *);

inline bool object_is(void *object, const host_class *c) {
  return object != nullptr && c != nullptr && vek::object_class(object) == &c->record;
}

inline void **state_word(void *object, const host_class *c) {
  return reinterpret_cast<void **>(static_cast<char *>(object) + c->record.instance_offset);
}

/* The state of an object of class c; null for an object of another class. */
template <typename T>
T *instance_state(void *object, const host_class *c) {
  if (!object_is(object, c)) return nullptr;
  return static_cast<T *>(*state_word(object, c));
}

template <typename T>
T *attach_state(void *object, const host_class *c, std::shared_ptr<T> state) {
  T *raw = session::current().states().attach(object, std::move(state));
  *state_word(object, c) = raw;
  return raw;
}

inline void detach_state(void *object, const host_class *c) {
  if (!object_is(object, c)) return;
  *state_word(object, c) = nullptr;
  session::current().states().detach(object);
}

/* The same inside a method of the class: the binding leads to the class's
 * instance block without looking the class up. */
inline void **state_word(void *object, const vek::method_binding *binding) {
  return static_cast<void **>(vek::instance_data(object, binding));
}

template <typename T>
T *binding_state(void *object, const vek::method_binding *binding) {
  return object ? static_cast<T *>(*state_word(object, binding)) : nullptr;
}

template <typename T>
T *attach_state(void *object, const vek::method_binding *binding, std::shared_ptr<T> state) {
  T *raw = session::current().states().attach(object, std::move(state));
  *state_word(object, binding) = raw;
  return raw;
}

inline void detach_state(void *object, const vek::method_binding *binding) {
  if (object == nullptr) return;
  *state_word(object, binding) = nullptr;
  session::current().states().detach(object);
}

}  // namespace hk

#endif
