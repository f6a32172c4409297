/*
 * The class QEL.LUAC: its definition and its constructor.  The object keeps
 * nothing between compiles, so its instance record holds no fields.
 */
#include <iterator>

#include "frame/dispatch.h"
#include "frame/registrar.h"
#include "host/ids.h"
#include "script/luac.h"
#include "script/module.h"
#include "script/script_protect.h"

namespace vek {

namespace {

// Describes the class to the host's registrar and constructs its instances. register_qel_luac
// hands over one constant specification, whose install table ties the constructor's id to luac_new
// and the compile method's id to luac_compile. Both ids also stand in the member records, so the
// two tables have to be changed together.
struct luac_object {
  uint64_t reserved;
};

constexpr class_member_record method_records[] = {
    member_method(method_new),
    member_method(method_compile),
};

constexpr method_install installs[] = {
    {method_new, luac_new, install_kind_constructor},
    {method_compile, luac_compile, install_kind_method},
};

constexpr class_spec qel_luac = {
    .family = "QEL",
    .class_name = "LUAC",
    .module_code = vekrun_module_code,
    .parent_name = "BASE.OBJECT",
    .instance_size = sizeof(luac_object),
    .flags = 0,
    .methods = method_records,
    .has_constructor = true,
    .uninstalled_records = 0,
    .installs = installs,
};

}  // namespace

status_t register_qel_luac(class_request *request) { return register_class(request, qel_luac); }

status_t luac_new(void *context, method_binding *binding, int64_t, int64_t count,
                  host_arg_item *items) {
  if (count < 1 || items == nullptr) return status_bad_request;
  return method_barrier([&]() -> status_t {
    status_t status = parent_construct(context, binding, count, items);
    if (status_failed(status)) return status;
    // The first item is relabelled only after the parent constructor has succeeded; the check on
    // count above makes sure that it exists.
    items[0].id = attr_out;
    items[0].type = item_type_object;
    return status_ok;
  });
}

}  // namespace vek
