/*
 * The reduce actions every template class shares (method 262 of
 * TEMPLATE.TEMPLATE): attribute settings (4), a style override (5),
 * TREE$ (6), NOTES (7), variable declarations (8), END (11) and the option
 * slash (13, nothing).  Quoted values are kept without their quotes, a
 * doubled quote made single.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_TEMPLATE_TEMPLATE_ACTIONS_H
#define VEK_HOSTKERNEL_CLASSES_TEMPLATE_TEMPLATE_ACTIONS_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/parse_tables.h"
#include "host/status.h"

namespace hk {

struct template_state;
class template_scanner;

/* The text of a quoted string token without its quotes. */
std::string unquoted(std::string_view written);

vek::status_t run_template_action(void *object, template_state &state, template_scanner &scanner,
                                  int16_t action, std::span<const int16_t> values);

}  // namespace hk

#endif
