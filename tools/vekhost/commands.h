/*
 * vekhost's commands: each a small front over the stand-in host kernel.
 * A command returns the process's exit status: 0 the work succeeded, 1 it
 * failed, 2 bad usage.
 */
#ifndef VEK_TOOLS_VEKHOST_COMMANDS_H
#define VEK_TOOLS_VEKHOST_COMMANDS_H

#include <span>
#include <string>
#include <string_view>

namespace vekhost {

constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

struct command {
  std::string_view name;
  std::string_view summary;
  std::string_view usage;        /* the --help text */
  int (*run)(std::span<char *> args);
  /* A help text made when asked for, in place of usage; null for most. */
  std::string (*help)() = nullptr;
};

int run_info(std::span<char *> args);
int run_explorer(std::span<char *> args);
int run_run(std::span<char *> args);
int run_tagset(std::span<char *> args);
int run_luac(std::span<char *> args);
int run_graph(std::span<char *> args);
/* vekhost graph --help (tools/vekhost/graph_usage.cpp). */
extern const char graph_usage[];

/* True when args ask for help (-h or --help anywhere). */
bool wants_help(std::span<char *> args);
/* Prints "vekhost: message" and the usage line to standard error; returns 2. */
int usage_error(const command &c, const std::string &message);
/* Reads the folder after the option at args[*i] (advancing *i) into *folder;
 * exit_ok, or the usage error "OPTION needs a folder" when it is missing or
 * empty. */
int parse_folder_option(std::span<char *> args, size_t *i, std::string *folder,
                        const command &self);
const command *find_command(std::string_view name);

}  // namespace vekhost

#endif
