/*
 * Journal services: the contexts from which journals are made.  The
 * journals themselves come from the host handle (hostkernel/journal.h).
 */
#include "hostkernel/handle_services.h"
#include "hostkernel/service.h"
#include "hostkernel/session.h"

namespace hk {

/* Every kind gets a context of its own; slot 2 releases it. */
void *host_journal_context(int32_t /*kind*/) {
  return session::current().handle_objects().journals.create_context();
}
HK_SERVICE(host_journal_context);

}  // namespace hk
