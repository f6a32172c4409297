/*
 * The --fileref NAME=PATH option of run and tagset: a file or folder the
 * script may read, under a fileref of its own.
 */
#ifndef VEK_TOOLS_VEKHOST_FILEREF_OPTION_H
#define VEK_TOOLS_VEKHOST_FILEREF_OPTION_H

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "hostkernel/session.h"
#include "tools/vekhost/commands.h"

namespace vekhost {

using fileref_options = std::vector<std::pair<std::string, std::string>>;

/* Reads the value after --fileref at args[*i] (advancing *i); exit_ok, or
 * the usage error. */
int parse_fileref_option(std::span<char *> args, size_t *i, fileref_options *out,
                         const command &self);

/* Assigns each fileref in the session; false (after a message) when one
 * cannot be. */
bool assign_fileref_options(hk::session &session, const fileref_options &filerefs,
                            const command &self);

}  // namespace vekhost

#endif
