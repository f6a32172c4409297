/*
 * vekpanes's request handler: answers template/layout.  It does not look at
 * the action.
 */
#include "frame/registrar.h"
#include "layout/module.h"

namespace vek {

status_t vekpanes_handler(int32_t, void **request_cell) {
  auto request = static_cast<class_request *>(*request_cell);
  return answer_class_request(request, nullptr, 0, vekpanes_module_code);
}

}  // namespace vek
