/*
 * QEL.DOC_MANAGER: the document manager that the layouts of one
 * output-delivery context share.  Word 1 of the object heads the chain of
 * the contexts' link cells (host/output_context.h), which the layouts link
 * and unlink.
 *
 * Constructor items: 139 the pool to make the manager in (type 17; default
 * the session's pool).  Method 4 ends the manager; {1975, 13, true} says
 * that its pool is being destroyed.  Whatever cells are still in its chain
 * are cleared first, so that no context points at an ended manager.
 *
 * Method 2614 replays entries of the document store (document_store.h):
 * item 0 holds the one statement the manager takes (replay_code.h), then
 * {4574, 3, 1} and {2615, 3, 0}.  A code it does not take is refused with
 * a message naming its first bad character, and nothing is replayed.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_DOC_MANAGER_H
#define VEK_HOSTKERNEL_CLASSES_DOC_MANAGER_H

#include <cstdint>

#include "host/output_context.h"

namespace hk {

class session;

constexpr uint16_t attr_pool_destroyed = 1975;
constexpr uint32_t method_replay = 2614;

void define_doc_manager(session &s);

/* The first cell of a manager's chain. */
inline vek::docman_link *&doc_manager_chain(void *manager) {
  return reinterpret_cast<vek::docman_link **>(manager)[1];
}

}  // namespace hk

#endif
