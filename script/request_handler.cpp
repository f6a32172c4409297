/*
 * vekrun's request handler: answers the classes of family qel (lua, luac,
 * luatagset, luaxml) and script (event).
 */
#include "frame/registrar.h"
#include "script/module.h"

namespace vek {

status_t vekrun_handler(int32_t action, void **request_cell) {
  if (action == 0) return status_ok;
  auto request = static_cast<class_request *>(*request_cell);
  return answer_class_request(request, nullptr, 0, vekrun_module_code);
}

}  // namespace vek
