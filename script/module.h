/*
 * vekrun's module-wide names: its module code, its request handler and the
 * registrars of the classes it provides.
 */
#ifndef VEK_SCRIPT_MODULE_H
#define VEK_SCRIPT_MODULE_H

#include <cstdint>

#include "host/object.h"
#include "host/status.h"

namespace vek {

inline constexpr char vekrun_module_code[] = "VEKRUN  ";

status_t vekrun_handler(int32_t action, void **request_cell);

/* QEL.LUA, the script object class. */
status_t register_qel_lua(class_request *request);

}  // namespace vek

#endif
