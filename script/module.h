/*
 * vekrun's module-wide names.
 */
#ifndef VEK_SCRIPT_MODULE_H
#define VEK_SCRIPT_MODULE_H

#include <cstdint>

#include "host/status.h"

namespace vek {

inline constexpr char vekrun_module_code[] = "VEKRUN  ";

status_t vekrun_handler(int32_t action, void **request_cell);

}  // namespace vek

#endif
