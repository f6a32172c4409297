/*
 * C++ state that the stand-in's host objects keep outside their pools (the
 * elements of a collection, an open stored item).  The object's instance
 * data holds a plain pointer to it; the session owns it, so that it is freed
 * when the object ends or, for an object nobody ended, with the session.
 * Others that need the state beyond the object's end (an iterator over a
 * collection) hold a shared reference.
 */
#ifndef VEK_HOSTKERNEL_OBJECT_STATES_H
#define VEK_HOSTKERNEL_OBJECT_STATES_H

#include <memory>
#include <unordered_map>

namespace hk {

class object_states {
 public:
  template <typename T>
  T *attach(void *object, std::shared_ptr<T> state) {
    T *raw = state.get();
    states_[object] = std::move(state);
    return raw;
  }

  template <typename T>
  std::shared_ptr<T> shared(void *object) const {
    auto it = states_.find(object);
    return it == states_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

  void detach(void *object) { states_.erase(object); }
  size_t size() const { return states_.size(); }

 private:
  std::unordered_map<void *, std::shared_ptr<void>> states_;
};

}  // namespace hk

#endif
