/*
 * vekhost layout compile: compiles a layout source in a new layout object
 * and stores it in the item store.
 */
#include "tools/vekhost/commands.h"
#include "tools/vekhost/layout_commands.h"

namespace vekhost {

int run_layout_compile(std::span<char *>) {
  std::fprintf(stderr, "vekhost layout compile: the template compiler is not available yet\n");
  return exit_failed;
}

}  // namespace vekhost
