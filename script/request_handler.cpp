/*
 * vekrun's request handler: answers the classes of family qel (lua, luac,
 * luatagset, luaxml) and script (event).
 */
#include <iterator>

#include "frame/registrar.h"
#include "script/event_object.h"
#include "script/luac.h"
#include "script/module.h"
#include "script/script_protect.h"
#include "script/tagset_methods.h"

namespace vek {

status_t register_qel_luaxml(class_request *request);

namespace {

/*
 * The classes this module answers.  The registrars of qel/luac,
 * qel/luatagset, qel/luaxml and script/event join this table as those
 * classes are built; until then those requests are answered as unknown.
 */
constexpr class_offer offers[] = {
    {"qel", "lua", register_qel_lua},
    {"qel", "luac", register_qel_luac},
    {"qel", "luatagset", register_qel_luatagset},
    {"qel", "luaxml", register_qel_luaxml},
    {"script", "event", register_script_event},
};

}  // namespace

status_t vekrun_handler(int32_t action, void **request_cell) {
  if (action == 0) return status_ok;
  return method_barrier([&]() -> status_t {
    auto request = static_cast<class_request *>(*request_cell);
    return answer_class_request(request, offers, std::size(offers), vekrun_module_code);
  });
}

}  // namespace vek
