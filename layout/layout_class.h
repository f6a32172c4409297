/*
 * Registers TEMPLATE.LAYOUT for a class request.
 */
#ifndef VEK_LAYOUT_LAYOUT_CLASS_H
#define VEK_LAYOUT_LAYOUT_CLASS_H

#include "host/object.h"

namespace vek {

status_t register_template_layout(class_request *request);

}  // namespace vek

#endif
