/*
 * Records a failure's inserts with the current session, if one exists, and returns the status
 * unchanged.
 */
#include "hostkernel/formats/format_status.h"

#include "hostkernel/session.h"

namespace hk::formats {

vek::status_t fail_with(vek::status_t status, std::vector<std::string> inserts) {
  if (session::has_current()) session::current().inserts().set_for(status, std::move(inserts));
  return status;
}

}  // namespace hk::formats
