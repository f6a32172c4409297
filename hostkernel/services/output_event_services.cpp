/*
 * host_output_event: an output event to the output object that takes it,
 * the layout output object of the stand-in.
 */
#include "hostkernel/classes/layout_output/output_object.h"
#include "hostkernel/service.h"

namespace hk {

vek::status_t host_output_event(void *output, uint32_t event, int32_t count,
                                vek::host_arg_item *items, void *) {
  layout_output *o = output ? layout_output_of(output) : nullptr;
  if (o == nullptr) return status_not_a_layout_output;
  if (count < 0 || (count > 0 && items == nullptr)) return vek::status_bad_request;
  return o->event(event, count, items);
}
HK_SERVICE(host_output_event);

}  // namespace hk
