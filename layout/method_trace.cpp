/*
 * Traces a method's entry and exit through the lifetime of a local object, so every return path is
 * covered. The option bit is read each time, so one line can appear without the other.
 */
#include "layout/method_trace.h"

#include "host/services.h"

namespace vek {

namespace {

void trace_if_on(const template_part &part, const void *klass, uint32_t id, const char *text) {
  if (part.options != nullptr && (part.options[0] & template_option_trace))
    host_trace(klass, 0, id, "%s", text);
}

}  // namespace

method_trace::method_trace(const template_part &part, const method_binding *binding, uint32_t id)
    : part_(part), klass_(binding ? binding->installer : nullptr), id_(id) {
  trace_if_on(part_, klass_, id_, "Entered.");
}

method_trace::~method_trace() { trace_if_on(part_, klass_, id_, "Exited."); }

}  // namespace vek
