/*
 * The chain of output-delivery contexts that share a document manager: the
 * manager's word 1 heads it, each context's link cell points to the next.
 */
#ifndef VEK_LAYOUT_DOCMAN_LINK_H
#define VEK_LAYOUT_DOCMAN_LINK_H

#include "host/output_context.h"

namespace vek {

/* Word 1 of a document manager: the first link cell of its chain. */
constexpr size_t docman_chain_word = 1;

/* Takes the context's cell out of its manager's chain and clears the
 * cell's manager.  The manager itself is not ended. */
void docman_unlink(output_delivery_context *context);

}  // namespace vek

#endif
