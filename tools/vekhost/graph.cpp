/*
 * vekhost graph: draws report graphs through vekplot's views into a
 * destination folder.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/launch.h"
#include "hostkernel/classes/graph/graph_destination.h"
#include "hostkernel/classes/graph/graph_driver.h"
#include "hostkernel/messages.h"
#include "hostkernel/session.h"
#include "hostkernel/settings.h"
#include "tools/vekhost/commands.h"
#include "tools/vekhost/graph_options.h"

#ifndef VEK_DEFAULT_PRINT_SERVICE_DIR
// Turns the parsed options into one session, one destination and one output_graph call per VE,
// then finishes the destination and names the files that came out. The output folder and the print
// service are settled first, the service being passed on through the environment variable
// NUV_OR_PRINT. A graph that fails is logged and counted while the others still run, but a failure
// to load vekplot or to make the destination ends the run at once.
#define VEK_DEFAULT_PRINT_SERVICE_DIR "printservice"
#endif

namespace vekhost {

namespace {

namespace fs = std::filesystem;

/* PATH as the user named the folder: DIR/NAME. */
std::string shown(const graph_command &c, const std::string &absolute_folder, const std::string &path) {
  std::error_code ec;
  // With --out out and the folder /w/out, /w/out/a.png is shown as out/a.png. A path outside the
  // folder would start with ".." and is returned unchanged.
  fs::path relative = fs::path(path).lexically_relative(absolute_folder);
  if (relative.empty() || relative.native().rfind("..", 0) == 0) return path;
  return (fs::path(c.out_dir) / relative).lexically_normal().string();
}

// Keeps a missing or empty file out of the "wrote" lines, so a graph that left nothing behind is
// not announced.
bool usable(const std::string &path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0;
}

}  // namespace

int run_graph(std::span<char *> args) {
  const command &self = *find_command("graph");
  graph_command c;
  if (int rc = parse_graph_command(args, &c, self); rc != exit_ok) return rc;

  std::error_code ec;
  fs::create_directories(c.out_dir, ec);
  // The result of create_directories is not looked at; this test decides, and it also accepts a
  // folder that was there before.
  if (!fs::is_directory(c.out_dir, ec))
    return usage_error(self, "cannot use '" + c.out_dir + "' as the output folder");
  const std::string folder = fs::absolute(c.out_dir, ec).lexically_normal().string();
  std::string service = c.print_service.empty() ? VEK_DEFAULT_PRINT_SERVICE_DIR : c.print_service;
  service = fs::absolute(service, ec).lexically_normal().string();
  ::setenv("NUV_OR_PRINT", service.c_str(), 1);

  hk::session_options options;
  options.log_sink = stderr;
  options.output_dir = folder;
  hk::session session(options);
  // 0 means --print-timeout was not given, and the setting is then left alone.
  if (c.print_timeout_ms > 0) {
    std::u16string name(vek::launch_time_limit_setting);
    session.settings().set_integer(name, c.print_timeout_ms);
  }
  std::string error;
  if (session.load_module("vekplot", &error) == nullptr) {
    std::fprintf(stderr, "vekhost graph: %s\n", error.c_str());
    return exit_failed;
  }

  hk::graph_settings settings;
  settings.kind = c.kind;
  settings.folder = folder;
  settings.device = c.device;
  settings.width = c.width;
  settings.height = c.height;
  settings.resolution = c.dpi;
  settings.inline_pictures = c.inline_pictures;
  settings.grf = c.grf;
  settings.trace = c.trace;
  settings.timing = c.timing;
  settings.title = c.name;
  settings.tagset = c.tagset;
  void *destination = nullptr;
  vek::status_t status = hk::make_graph_destination(session, settings, &destination);
  if (vek::status_failed(status)) {
    session.log().line(hk::status_text(status, session.inserts().take_for(status)));
    return exit_failed;
  }

  // Counts failed graphs and a failed finish together; the loop has no early exit, so one bad VE
  // does not cost the user the remaining graphs.
  int failed = 0;
  for (const std::string &ve : c.ves) {
    hk::graph_request request{c.report, ve, c.name, c.description, c.ps_version};
    status = hk::output_graph(session, destination, c.kind, request);
    if (vek::status_failed(status)) {
      ++failed;
      session.log().line(hk::status_text(status, session.inserts().take_for(status)) +
                         " (VE " + ve + ")");
    }
    // Cleared after successes too, so inserts left by one graph cannot turn up in the message of a
    // later one.
    session.inserts().clear();
  }
  std::string page;
  // Finishing runs even after failed graphs, and the files that did come out are still listed
  // below.
  status = hk::graph_destination_finish(destination, &page);
  if (vek::status_failed(status)) {
    ++failed;
    session.log().line(hk::status_text(status, session.inserts().take_for(status)));
  }
  // Inline pictures have no file to name. The document and printer kinds match neither branch and
  // have just their page named below.
  if (c.kind == hk::graph_kind::html) {
    for (const hk::graph_picture &p : hk::graph_destination_pictures(destination))
      if (!p.is_inline && usable(p.path)) std::printf("wrote %s\n", shown(c, folder, p.path).c_str());
  } else if (c.kind == hk::graph_kind::script) {
    for (const std::string &f : hk::graph_destination_files(destination))
      if (usable(f)) std::printf("wrote %s\n", shown(c, folder, f).c_str());
  }
  if (!page.empty() && usable(page)) std::printf("wrote %s\n", shown(c, folder, page).c_str());
  std::fflush(stdout);
  // Any number of failures gives 1: returning the count itself would make two failed graphs look
  // like bad usage, which is 2.
  return failed ? exit_failed : exit_ok;
}

}  // namespace vekhost
