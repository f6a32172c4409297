/*
 * The command record a command-entry module's handler receives.  The text
 * is counted and may be changed in place.
 */
#ifndef VEK_HOST_COMMAND_H
#define VEK_HOST_COMMAND_H

#include <cstddef>
#include <cstdint>

namespace vek {

struct explorer_command {
  uint8_t reserved0[16];
  int32_t length;                 /* 16 */
  int32_t reserved1;
  char *text;                     /* 24 */
};
static_assert(offsetof(explorer_command, length) == 16);
static_assert(offsetof(explorer_command, text) == 24);

}  // namespace vek

#endif
