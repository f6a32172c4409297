/*
 * C++ state that the stand-in's host objects keep outside their pools (the
 * elements of a collection, an open stored item).  The object's instance
 * data holds a plain pointer to it; the session owns it, so that it is freed
 * when the object ends or, for an object nobody ended, with the session.
 * Others that need the state beyond the object's end (an iterator over a
 * collection) hold a shared reference.  An object may hold one state of
 * each type: a class and the classes derived from it each keep their own.
 */
#ifndef VEK_HOSTKERNEL_OBJECT_STATES_H
#define VEK_HOSTKERNEL_OBJECT_STATES_H

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace hk {

class object_states {
 public:
  template <typename T>
  T *attach(void *object, std::shared_ptr<T> state) {
    T *raw = state.get();
    held &h = states_[object];
    for (auto &entry : h) {
      if (entry.first == typeid(T)) {
        entry.second = std::move(state);
        return raw;
      }
    }
    h.emplace_back(typeid(T), std::move(state));
    ++count_;
    return raw;
  }

  template <typename T>
  std::shared_ptr<T> shared(void *object) const {
    auto it = states_.find(object);
    if (it == states_.end()) return nullptr;
    for (const auto &entry : it->second)
      if (entry.first == typeid(T)) return std::static_pointer_cast<T>(entry.second);
    return nullptr;
  }

  /* Ends every state the object holds. */
  void detach(void *object) {
    auto it = states_.find(object);
    if (it == states_.end()) return;
    count_ -= it->second.size();
    states_.erase(it);
  }
  size_t size() const { return count_; }

 private:
  /* An object's states by type: rarely more than one. */
  using held = std::vector<std::pair<std::type_index, std::shared_ptr<void>>>;
  std::unordered_map<void *, held> states_;
  size_t count_ = 0;
};

}  // namespace hk

#endif
