/*
 * The text of a catalogued message as the catalogue holds it.
 */
#include <cstring>
#include <string>

#include "hostkernel/messages.h"
#include "hostkernel/service.h"
#include "hostkernel/services/statuses.h"
#include "hostkernel/session.h"

namespace hk {

vek::status_t host_message_text(int32_t catalogue, int32_t number, const char **text,
                                int32_t *length, void *env) {
  if (text == nullptr || length == nullptr) return vek::status_bad_request;
  *text = nullptr;
  *length = 0;
  const char *found = catalogue_text(catalogue, number);
  if (found == nullptr) {
    session::current().inserts().set_for(status_no_message,
                                         {std::to_string(number), std::to_string(catalogue)});
    return status_no_message;
  }
  *text = found;
  *length = static_cast<int32_t>(std::strlen(found));
  return vek::status_ok;
}
HK_SERVICE(host_message_text);

}  // namespace hk
