/*
 * vekplot's module-wide names.
 */
#ifndef VEK_GRAPH_MODULE_H
#define VEK_GRAPH_MODULE_H

#include <cstdint>

#include "host/status.h"

namespace vek {

// Eight characters, blank padded; the module descriptor spells the same code in lower case.
inline constexpr char vekplot_module_code[] = "VEKPLOT ";

status_t vekplot_handler(int32_t action, void **request_cell);

}  // namespace vek

#endif
