/*
 * vekhost tagset: runs a Lua tagset over a file of output events.
 */
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "hostkernel/event_driver.h"
#include "hostkernel/event_file.h"
#include "hostkernel/loader.h"
#include "hostkernel/messages.h"
#include "hostkernel/session.h"
#include "tools/vekhost/commands.h"
#include "tools/vekhost/fileref_option.h"

namespace vekhost {

namespace {

namespace fs = std::filesystem;

/* The status of a script error, which the tagset has already logged. */
constexpr uint32_t condition_script_error = 0x801223A4u;

// Filled by parse(): folder and name are derived from the tagset path, the other fields come
// straight from the command line.
struct tagset_request {
  std::string tagset;        /* path of TAGSET.lua */
  std::string events;        /* path of EVENTS.jsonl */
  std::string out_dir;       /* empty: the current folder */
  std::string registry_dir;  /* --registry: the registry's folder; empty: the default */
  std::string folder;        /* the tagset's folder */
  std::string name;          /* the tagset's name */
  fileref_options filerefs;  /* --fileref NAME=PATH */
  bool profile = false;      /* --profile: the line profiler times do_event */
};

// Accepts ASCII letters, digits and '_' whatever the locale; "2fast", "my-set" and the empty text
// are refused.
bool is_name(const std::string &name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

// Reads options and the two paths in any order, then derives the tagset's name and folder. Returns
// exit_ok, or the code of the first problem found, in which case r may be partly filled.
int parse(std::span<char *> args, tagset_request &r, const command &self) {
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    if (a == "--out") {
      // The index goes by address so that the helper can move past the option's value.
      if (int rc = parse_folder_option(args, &i, &r.out_dir, self); rc != exit_ok) return rc;
    } else if (a == "--fileref") {
      if (int rc = parse_fileref_option(args, &i, &r.filerefs, self); rc != exit_ok) return rc;
    } else if (a == "--registry") {
      if (int rc = parse_folder_option(args, &i, &r.registry_dir, self); rc != exit_ok) return rc;
    } else if (a == "--profile") {
      r.profile = true;
    } else if (a.rfind("--", 0) == 0) {
      // Just the prefix "--" marks an option here; an argument such as "-x" counts as a path.
      return usage_error(self, "unknown option " + a);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return usage_error(self, "name a tagset file and an event file");
  r.tagset = positional[0];
  r.events = positional[1];

  fs::path tagset(r.tagset);
  std::error_code ec;
  if (tagset.extension() != ".lua") return usage_error(self, "the tagset file must end in .lua");
  // The error_code form does not throw, so a path that cannot be examined is reported as
  // unreadable like a missing one.
  if (!fs::is_regular_file(tagset, ec)) return usage_error(self, "cannot read '" + r.tagset + "'");
  r.name = tagset.stem().string();
  if (!is_name(r.name))
    return usage_error(self, "the tagset's name '" + r.name +
                                 "' must be letters, digits and '_', not starting with a digit");
  // "sets/report.lua" gives the name "report" and the folder "sets"; a bare "report.lua" has no
  // parent path and gives ".".
  r.folder = tagset.has_parent_path() ? tagset.parent_path().string() : ".";
  return exit_ok;
}

int report_bad_line(const std::string &path, const hk::event_file_reader &reader,
                    const std::string &error) {
  // The line number is the reader's own count, so this must be called before the reader moves on.
  std::fprintf(stderr, "vekhost tagset: %s:%lld: %s\n", path.c_str(),
               static_cast<long long>(reader.line()), error.c_str());
  return exit_usage;
}

/* Opens the event file; a regular file is checked to its end first and
 * read again from its start, so that a bad line stops the run before
 * anything is dispatched.  A pipe can be read once only: its lines are
 * dispatched as they come. */
int open_events(const std::string &path, hk::event_file_reader &reader) {
  std::string error;
  if (!reader.open(path, &error)) {
    std::fprintf(stderr, "vekhost tagset: %s\n", error.c_str());
    return exit_usage;
  }
  if (!reader.regular()) return exit_ok;
  // Goes over the lines with check_next() and keeps none of them; dispatch_all() reads them again
  // with next().
  for (;;) {
    hk::event_file_reader::result r = reader.check_next(&error);
    if (r == hk::event_file_reader::end_of_file) break;
    if (r == hk::event_file_reader::bad_line) return report_bad_line(path, reader, error);
  }
  // Without the rewind the dispatch loop would start at the end of the file and find no events.
  if (!reader.rewind(&error)) {
    std::fprintf(stderr, "vekhost tagset: %s: %s\n", path.c_str(), error.c_str());
    return exit_usage;
  }
  return exit_ok;
}

int prepare_out_dir(const std::string &dir, const command &self) {
  if (dir.empty()) return exit_ok;
  std::error_code ec;
  if (!fs::exists(dir, ec)) fs::create_directories(dir, ec);
  // This test alone decides the outcome: it catches a folder that could not be created as well as
  // a path that names a plain file.
  if (!fs::is_directory(dir, ec)) return usage_error(self, "cannot use '" + dir + "' as the output folder");
  return exit_ok;
}

// Writes the message of a failed status to the session log with the context appended. The inserts
// are taken before the early return, so this happens for a script error as well.
void log_failure(hk::session &session, vek::status_t status, const std::string &context) {
  std::vector<std::string> inserts = session.inserts().take_for(status);
  if (vek::status_condition(status) == condition_script_error) return;
  session.log().line(hk::status_text(status, inserts) + context);
}

std::string describe(const hk::output_event &line) {
  if (line.kind == hk::line_kind::event) return "event " + line.name;
  return hk::line_kind_key(line.kind);
}

/* Dispatches every line to its end; a bad line stops it (exit_usage). */
int dispatch_all(hk::session &session, hk::event_driver &driver, const std::string &path,
                 hk::event_file_reader &reader) {
  hk::output_event line;
  std::string error;
  for (;;) {
    hk::event_file_reader::result r = reader.next(&line, &error);
    if (r == hk::event_file_reader::end_of_file) return exit_ok;
    if (r == hk::event_file_reader::bad_line) return report_bad_line(path, reader, error);
    // A failed event is logged and the loop goes on to the next line; run_tagset() learns of
    // failures from the driver's count.
    vek::status_t status = driver.dispatch(line);
    if (vek::status_failed(status))
      log_failure(session, status,
                  " (" + describe(line) + ", line " + std::to_string(reader.line()) + ")");
    // Cleared after every line, so that message inserts left by one event cannot turn up in the
    // message of a later one.
    session.inserts().clear();
  }
}

}  // namespace

// Runs the command in an order that puts cheap checks first: arguments, event file and output
// folder are settled before a session exists. Then the file references and the module are set up,
// the driver is started, and the events are dispatched. Bad input gives exit_usage; a failed setup
// or a failed event gives exit_failed.
int run_tagset(std::span<char *> args) {
  const command &self = *find_command("tagset");
  tagset_request request;
  if (int rc = parse(args, request, self); rc != exit_ok) return rc;
  hk::event_file_reader reader;
  if (int rc = open_events(request.events, reader); rc != exit_ok) return rc;
  if (int rc = prepare_out_dir(request.out_dir, self); rc != exit_ok) return rc;

  hk::session_options options;
  options.log_sink = stdout;
  options.output_dir = request.out_dir;
  options.registry_dir = request.registry_dir;
  hk::session session(options);
  // VEKRUN is pointed at the tagset's own folder before the driver starts the tagset by its bare
  // name.
  if (vek::status_failed(session.assign_fileref("VEKRUN", request.folder))) {
    std::fprintf(stderr, "vekhost tagset: cannot use '%s' as the script folder\n",
                 request.folder.c_str());
    return exit_failed;
  }
  if (!assign_fileref_options(session, request.filerefs, self)) return exit_failed;
  std::string error;
  if (session.load_module("vekrun", &error) == nullptr) {
    std::fprintf(stderr, "vekhost tagset: %s\n", error.c_str());
    return exit_failed;
  }

  // Declared after the session it refers to, so it is destroyed first.
  hk::event_driver driver(session);
  vek::status_t status = driver.start(request.name, request.profile);
  if (vek::status_failed(status)) {
    log_failure(session, status, "");
    session.log().line("ERROR: The tagset " + request.name + " could not be set up.");
    return exit_failed;
  }
  int rc = dispatch_all(session, driver, request.events, reader);
  // The driver is finished even when a bad line ended the loop, as can happen with a pipe, and
  // before its counts are read. The bad line's code then takes precedence over the count of failed
  // events.
  driver.finish();
  if (rc != exit_ok) return rc;
  if (driver.failed() > 0) {
    std::fprintf(stderr, "vekhost tagset: %lld of %lld events failed\n",
                 static_cast<long long>(driver.failed()),
                 static_cast<long long>(driver.dispatched()));
    return exit_failed;
  }
  return exit_ok;
}

}  // namespace vekhost
