/*
 * vekplot's request handler: answers the report-graph classes.
 */
#include "frame/registrar.h"
#include "graph/module.h"

namespace vek {

status_t vekplot_handler(int32_t action, void **request_cell) {
  if (action == 0) return status_ok;
  auto request = static_cast<class_request *>(*request_cell);
  return answer_class_request(request, nullptr, 0, vekplot_module_code);
}

}  // namespace vek
