/*
 * The state a service area keeps for the current session: made empty the
 * first time the area asks for it in a session, and freed with the session.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_AREA_STATE_H
#define VEK_HOSTKERNEL_SERVICES_AREA_STATE_H

#include <memory>

#include "hostkernel/session.h"

namespace hk {

template <typename State>
State &area_state() {
  static const char key = 0;   /* one key per kind of state */
  object_states &states = session::current().states();
  void *k = const_cast<char *>(&key);
  if (std::shared_ptr<State> s = states.shared<State>(k)) return *s;
  return *states.attach(k, std::make_shared<State>());
}

}  // namespace hk

#endif
