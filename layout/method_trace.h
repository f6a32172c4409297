/*
 * The trace lines of methods 522, 183, 262 and 545: "Entered." on entry and
 * "Exited." before the return, each when bit 0 of the template's option
 * bits is set at that moment.
 */
#ifndef VEK_LAYOUT_METHOD_TRACE_H
#define VEK_LAYOUT_METHOD_TRACE_H

#include <cstdint>

#include "host/object.h"
#include "host/template.h"

namespace vek {

class method_trace {
 public:
  method_trace(const template_part &part, const method_binding *binding, uint32_t id);
  ~method_trace();
  method_trace(const method_trace &) = delete;
  method_trace &operator=(const method_trace &) = delete;

 private:
  const template_part &part_;
  const void *klass_;
  uint32_t id_;
};

}  // namespace vek

#endif
