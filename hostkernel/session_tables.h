/*
 * Tables that a service area keeps per session: made on first use, kept
 * with the session's object states under an address of the area's own,
 * and gone with the session.
 */
#ifndef VEK_HOSTKERNEL_SESSION_TABLES_H
#define VEK_HOSTKERNEL_SESSION_TABLES_H

#include <memory>

#include "hostkernel/session.h"

namespace hk {

template <typename T>
T &session_table(session &s, const void *key) {
  void *slot = const_cast<void *>(key);
  auto table = s.states().shared<T>(slot);
  if (!table) {
    table = std::make_shared<T>();
    s.states().attach(slot, table);
  }
  return *table;
}

}  // namespace hk

#endif
