/*
 * vekhost: runs the host extension modules over the stand-in host kernel.
 */
#include <cstdio>
#include <span>
#include <string>

#include "tools/vekhost/commands.h"

namespace vekhost {

namespace {

const command commands[] = {
    {"info", "show modules' descriptors and version records",
     "usage: vekhost info MODULE...\n"
     "\n"
     "Loads each module (vekrun, vekpanes, vekplot, vektree) and prints its name,\n"
     "kind, descriptor value and version-record texts.  Exit status 0, or 2 when a\n"
     "module cannot be loaded.\n",
     run_info},
    {"run", "run a Lua script inside the host",
     "usage: vekhost run [--scripts DIR] [--store DIR] SCRIPT [NAME=VALUE ...]\n"
     "\n"
     "SCRIPT is a path to a .lua file (its folder becomes the script folder, fileref\n"
     "VEKRUN, and the run name is its base name) or a run name looked up in the\n"
     "script folder (--scripts) and in the item store (--store: a folder whose files\n"
     "are the items; the item tagsets.report is the file tagsets.report.lua).\n"
     "Each NAME=VALUE becomes a field of the options table the script receives: the\n"
     "name lower-cased, a decimal number as a number, anything else as a text.\n"
     "The host log goes to standard output.  Exit status 0 when the run succeeded,\n"
     "1 when it failed (the log says why), 2 for bad usage.\n",
     run_run},
    {"explorer", "open the output explorer with a command text",
     "usage: vekhost explorer 'COMMAND TEXT'\n"
     "\n"
     "Runs vektree's command entry on the text.  The stand-in explorer prints each\n"
     "word it received on a line of its own, between square brackets.  Exit status\n"
     "0, 1 when the command failed, 2 for bad usage.\n",
     run_explorer},
};

void print_overview(std::FILE *out) {
  std::fprintf(out, "usage: vekhost COMMAND [ARGS...]\n\ncommands:\n");
  for (const command &c : commands)
    std::fprintf(out, "  %-10.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                 static_cast<int>(c.summary.size()), c.summary.data());
  std::fprintf(out, "\n'vekhost COMMAND --help' describes a command.\n");
}

}  // namespace

const command *find_command(std::string_view name) {
  for (const command &c : commands)
    if (c.name == name) return &c;
  return nullptr;
}

bool wants_help(std::span<char *> args) {
  for (char *a : args)
    if (std::string_view(a) == "--help" || std::string_view(a) == "-h") return true;
  return false;
}

int usage_error(const command &c, const std::string &message) {
  std::fprintf(stderr, "vekhost %.*s: %s\n", static_cast<int>(c.name.size()), c.name.data(),
               message.c_str());
  std::string_view first_line = c.usage.substr(0, c.usage.find('\n'));
  std::fprintf(stderr, "%.*s\n", static_cast<int>(first_line.size()), first_line.data());
  return exit_usage;
}

}  // namespace vekhost

int main(int argc, char **argv) {
  using namespace vekhost;
  if (argc < 2) {
    print_overview(stderr);
    return exit_usage;
  }
  std::string_view name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    print_overview(stdout);
    return exit_ok;
  }
  const command *c = find_command(name);
  if (c == nullptr) {
    std::fprintf(stderr, "vekhost: unknown command '%s'\n", argv[1]);
    print_overview(stderr);
    return exit_usage;
  }
  std::span<char *> args(argv + 2, static_cast<size_t>(argc - 2));
  if (wants_help(args)) {
    std::fwrite(c->usage.data(), 1, c->usage.size(), stdout);
    return exit_ok;
  }
  return c->run(args);
}
