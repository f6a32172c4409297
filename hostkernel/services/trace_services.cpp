/*
 * Trace lines and allocation failures in the log.
 *
 * A trace line reads "TRACE: FAMILY.CLASS method NAME (ID): text", the
 * method's name from the id registry ("?" for an id it does not name).
 */
#include <cstdarg>
#include <string>

#include "hostkernel/formatter.h"
#include "hostkernel/names.h"
#include "hostkernel/objects.h"
#include "hostkernel/service.h"
#include "hostkernel/session.h"

namespace hk {

vek::status_t host_trace(const void *class_record, int32_t, uint32_t method_id,
                         const char *format, ...) {
  session &s = session::current();
  const host_class *c =
      class_record ? s.objects().find(static_cast<const vek::class_record *>(class_record)) : nullptr;
  std::string name(id_name(method_id));
  std::string line = "TRACE: " + (c ? c->full_name() : std::string("?")) + " method " +
                     (name.empty() ? std::string("?") : name) + " (" + std::to_string(method_id) +
                     "): ";
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    line += format_host(format, &args).text;
    va_end(args);
  }
  s.log().line(line);
  return vek::status_ok;
}
HK_SERVICE(host_trace);

void host_alloc_failure(int32_t where, int32_t detail) {
  session::current().log().line("ERROR: Memory could not be allocated (code " +
                                std::to_string(where) + ", " + std::to_string(detail) + ").");
}
HK_SERVICE(host_alloc_failure);

}  // namespace hk
