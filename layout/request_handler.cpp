/*
 * vekpanes's request handler: answers template/layout.  It does not look at
 * the action.
 */
#include <iterator>

#include "frame/registrar.h"
#include "layout/layout_class.h"
#include "layout/module.h"

namespace vek {

namespace {

constexpr class_offer offers[] = {
    {"template", "layout", register_template_layout},
};

}  // namespace

status_t vekpanes_handler(int32_t, void **request_cell) {
  auto request = static_cast<class_request *>(*request_cell);
  return answer_class_request(request, offers, std::size(offers), vekpanes_module_code);
}

}  // namespace vek
