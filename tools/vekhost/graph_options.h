/*
 * vekhost graph's command line.
 */
#ifndef VEK_TOOLS_VEKHOST_GRAPH_OPTIONS_H
#define VEK_TOOLS_VEKHOST_GRAPH_OPTIONS_H

#include <span>
#include <string>
#include <vector>

#include "hostkernel/classes/graph/graph_destination.h"
#include "tools/vekhost/commands.h"

namespace vekhost {

struct graph_command {
  std::string out_dir = ".";
  hk::graph_kind kind = hk::graph_kind::html;
  std::string device;             /* upper case */
  int32_t width = 640, height = 480;
  double dpi = 96;
  std::string name;               /* default: the report's base name */
  std::string description;
  bool inline_pictures = false;
  bool grf = false;
  bool trace = false;             /* --trace: the graph classes' trace lines */
  bool timing = false;            /* --timing: their timing notes */
  std::string ps_version;
  std::string print_service;      /* empty: the build's print service */
  int64_t print_timeout_ms = 0;   /* 0: the service's own limit */
  std::string tagset;             /* --tagset: absolute; only with --dest script */
  std::string report;             /* absolute */
  std::vector<std::string> ves;
};

/* Reads the arguments; exit_ok, or the usage error it printed. */
int parse_graph_command(std::span<char *> args, graph_command *request, const command &self);

}  // namespace vekhost

#endif
