/*
 * vekhost layout and its subcommands.  Each subcommand is a line of the
 * table in layout.cpp and a run function of its own file (layout_NAME.cpp):
 * it gets the arguments after its name and returns the exit status.
 */
#ifndef VEK_TOOLS_VEKHOST_LAYOUT_COMMANDS_H
#define VEK_TOOLS_VEKHOST_LAYOUT_COMMANDS_H

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "hostkernel/session.h"

namespace vekhost {

struct layout_subcommand {
  std::string_view name;
  std::string_view usage;            /* its lines of vekhost layout --help */
  int (*run)(std::span<char *> args);
};

int run_layout(std::span<char *> args);
std::string layout_help();

int run_layout_compile(std::span<char *> args);
int run_layout_list(std::span<char *> args);
int run_layout_dump(std::span<char *> args);
int run_layout_render(std::span<char *> args);
int run_layout_describe(std::span<char *> args);

/* Prints "vekhost layout SUB: message" and the subcommand's usage line to
 * standard error; returns 2. */
int layout_usage_error(std::string_view sub, const std::string &message);

/* Reads --store DIR at args[*i] (advancing *i): 0, or 2 after a usage
 * error when the folder is missing or is no folder. */
int parse_store_option(std::string_view sub, std::span<char *> args, size_t *i, std::string *store);

/* A session over the item store folder with vekpanes loaded, its log on
 * log_sink; null after an error on standard error. */
std::unique_ptr<hk::session> layout_session(const std::string &store, std::FILE *log_sink);

/* The message of a failure with its inserts. */
std::string failure_text(hk::session &session, vek::status_t status);

/* The bytes of a file; false when it cannot be read. */
bool read_file(const std::string &path, std::string *bytes);

/* A template file: the class name its header names and the bytes after
 * the header; false with *error when the file is not a template. */
bool read_template_file(const std::string &path, std::string *class_name, std::string *body,
                        std::string *error);

}  // namespace vekhost

#endif
