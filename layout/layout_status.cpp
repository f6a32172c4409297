/*
 * Hands both texts to the host as message inserts, an omitted second one with length 0, and
 * returns the status unchanged.
 */
#include "layout/layout_status.h"

#include "host/services.h"

namespace vek {

status_t layout_refuse(status_t status, std::string_view first, std::string_view second) {
  host_set_message_inserts(2, first.data(), static_cast<int64_t>(first.size()), second.data(),
                           static_cast<int64_t>(second.size()));
  return status;
}

}  // namespace vek
