/*
 * Output-delivery contexts: the record a template delivers its output
 * through.  The session keeps every context it opened until it ends, so a
 * record that a callback names stays readable after the context closed.
 * One context is current at a time; a template made while one is current
 * delivers through it.  Closing a context sets bit 0 of its flag word, so
 * that the layouts ended after it take it out of their manager's chain.
 */
#ifndef VEK_HOSTKERNEL_OUTPUT_CONTEXTS_H
#define VEK_HOSTKERNEL_OUTPUT_CONTEXTS_H

#include "host/output_context.h"

namespace hk {

class session;

/* A new context over an output object; it becomes the current one. */
vek::output_delivery_context *open_output_context(session &s, void *output);
/* Closes a context (sets its flag word's bit 0); it stops being current. */
void close_output_context(session &s, vek::output_delivery_context *context);
/* The current context, or null. */
vek::output_delivery_context *current_output_context(session &s);

}  // namespace hk

#endif
