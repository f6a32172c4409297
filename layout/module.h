/*
 * vekpanes's module-wide names.
 */
#ifndef VEK_LAYOUT_MODULE_H
#define VEK_LAYOUT_MODULE_H

#include <cstdint>

#include "host/status.h"

namespace vek {

/* vekpanes defines its layout class under the output module's code. */
inline constexpr char vekpanes_module_code[] = "VEKQEL  ";

status_t vekpanes_handler(int32_t action, void **request_cell);

}  // namespace vek

#endif
