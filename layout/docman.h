/*
 * The document manager that the layouts of one output-delivery context
 * share: found in the context's link cell, or made in the session's named
 * pool "__QEL_DOCMAN" and linked at the head of its chain.
 */
#ifndef VEK_LAYOUT_DOCMAN_H
#define VEK_LAYOUT_DOCMAN_H

#include "host/status.h"

namespace vek {

constexpr status_t status_no_delivery_context = status_code(0x80122001u);

/* The context's manager (*manager_out), made and linked when it has none:
 * 0, status_no_delivery_context, or the first failing host status (the
 * context then stays unlinked). */
status_t docman_get(void *object, void **manager_out);

/* Called before the named pool's memory goes: every cell of the manager
 * of the context the arguments name is taken out of its chain, then the
 * manager is ended once with {1975, 13, true}. */
void docman_pool_destroyed(void *pool, void *registration, void *environment);

}  // namespace vek

#endif
