/*
 * vekhost explorer: runs vektree's command entry on a command text.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "host/command.h"
#include "hostkernel/loader.h"
#include "hostkernel/messages.h"
#include "hostkernel/session.h"
#include "tools/vekhost/commands.h"

namespace vekhost {

// Loads vektree into a session of its own, puts the one argument into a record with its length and
// hands that to the module's command handler. Bad arguments and a module that does not load both
// give status 2; a module of another kind or a failed call gives 1. The session logs to standard
// output, while errors found before the call go to standard error.
int run_explorer(std::span<char *> args) {
  const command &self = *find_command("explorer");
  if (args.size() != 1) return usage_error(self, "give the command text as one argument");
  std::string text = args[0];
  // The record's length is an int32_t, so a longer text would not fit the cast below.
  if (text.size() > INT32_MAX) return usage_error(self, "the command text is too long");

  hk::session_options options;
  options.log_sink = stdout;
  hk::session session(options);
  std::string error;
  hk::loaded_module *m = session.load_module("vektree", &error);
  if (m == nullptr) {
    std::fprintf(stderr, "vekhost explorer: %s\n", error.c_str());
    return exit_usage;
  }
  if (m->descriptor->kind != vek::module_kind_command) {
    std::fprintf(stderr, "vekhost explorer: vektree is not a command entry\n");
    return exit_failed;
  }

  // The closing null is in the buffer but not in the length: "abc" fills four bytes and has length
  // 3.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  vek::explorer_command record{};
  record.length = static_cast<int32_t>(text.size());
  record.text = buffer.data();
  vek::status_t status =
      m->descriptor->handler.command(&session.default_environment(), nullptr, &record, nullptr);
  if (vek::status_failed(status)) {
    session.log().line(hk::status_text(status, session.inserts().take()));
    return exit_failed;
  }
  return exit_ok;
}

}  // namespace vekhost
