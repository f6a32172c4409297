/*
 * vekhost layout: compiles layout templates into the item store, lists the
 * store and shows what a template holds.  Its subcommands are the table
 * below, each run by a file of its own.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "hostkernel/classes/template/template_store.h"
#include "hostkernel/messages.h"
#include "hostkernel/store_values.h"
#include "tools/vekhost/commands.h"
#include "tools/vekhost/layout_commands.h"

namespace vekhost {

namespace {

namespace fs = std::filesystem;

// Runs "vekhost layout" from a table of name, help text and handler: run_layout looks up the first
// word and passes the remaining ones to that entry's handler. The full help and the short usage
// line of an error are cut from the same table, so a new subcommand needs an entry here and a
// handler. Each help text must open with its synopsis line, because layout_usage_error prints the
// text up to the first line break. The other functions are shared steps for handlers: reading
// --store, opening a session with vekpanes, wording a failure and reading a template file.
const layout_subcommand subcommands[] = {
    {"compile",
     "  vekhost layout compile SOURCE [--name NAME] [--store DIR] [--trace]\n"
     "      Compiles the layout source SOURCE and stores it as the template NAME\n"
     "      (default: SOURCE's base name without its extension, sales.layout\n"
     "      giving sales) in the item store folder DIR (default: the current\n"
     "      folder), then prints a note with the counts of statements and nodes.\n"
     "      A source that does not compile is reported as\n"
     "      ERROR: FILE:LINE:COLUMN: what was found and what was expected\n"
     "      and nothing is stored: a template of that name stays as it was.\n"
     "      --trace writes the compiler's trace lines to the log.\n",
     run_layout_compile},
    {"list",
     "  vekhost layout list [--store DIR]\n"
     "      A line per template of the store, by name: its name, class, size in\n"
     "      bytes and the trees it holds (page_header, page_footer, by_group,\n"
     "      entries, root).\n",
     run_layout_list},
    {"dump",
     "  vekhost layout dump NAME [--store DIR] [--json] [--restored FILE]\n"
     "      Loads the template NAME into a new layout, stores it again and shows\n"
     "      the trees decoded from those bytes: an outline, a node a line, or with\n"
     "      --json one JSON object {name, class, description, notes, attributes,\n"
     "      variables, trees}, each tree null or a node {kind, flags, items [{id,\n"
     "      type, value}], where, header, footer, children}; standard output then\n"
     "      holds only the JSON and the log goes to standard error.  --restored\n"
     "      writes the bytes stored again as the template file FILE.\n",
     run_layout_dump},
    {"render",
     "  vekhost layout render NAME EVENTS.jsonl [--store DIR] [--document NAME]\n"
     "                        [--set VAR=VALUE]... [--macro NAME=VALUE]...\n"
     "                        [--today YYYY-MM-DD] [--out DIR]\n"
     "      Renders the template NAME over the output events of EVENTS.jsonl into\n"
     "      DIR/layout.html (default: the current folder) and writes the trace of\n"
     "      every event the layout sent to DIR/trace.jsonl; both are written only\n"
     "      when the render succeeded.  EVENTS.jsonl is JSON Lines as for vekhost\n"
     "      tagset: {\"event\": \"system_title\", \"vars\": {\"value\": TEXT, \"index\": N}}\n"
     "      and \"system_footer\" set _titleN_ and _footnoteN_ (N 1 to 10, else the\n"
     "      next), \"byline\" sets _byline_, \"output\" with state start, path and\n"
     "      label opens an entry of the document NAME (--document, default\n"
     "      reports.doc) and state end closes it (the events between are the\n"
     "      entry's, replayed where the layout SELECTs its path), \"page\" ends a\n"
     "      page.  --set gives a DYNAMIC variable its value, --macro sets the macro\n"
     "      variable an MVAR or NMVAR variable takes; _date_ shows --today\n"
     "      (default today), _pageno_ the page number.  A bad event line stops it\n"
     "      before anything is rendered (exit 2, naming the line).\n",
     run_layout_render},
    {"describe",
     "  vekhost layout describe NAME [--store DIR] [--json]\n"
     "      The description events of the template NAME as an outline, a node a\n"
     "      line, or with --json a JSON line per event {\"id\": 6027, \"items\"};\n"
     "      then, when the template SELECTs entries, its entry selection as\n"
     "      selection: TEXT (JSON: {\"selection\": TEXT}).\n",
     run_layout_describe},
};

// Names must match exactly, and null means there is no such subcommand; both callers test for it.
const layout_subcommand *find_subcommand(std::string_view name) {
  for (const layout_subcommand &s : subcommands)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace

// Put together on each call because the middle part comes from the table: the introduction, each
// usage text in table order with a blank line after it, then the exit statuses.
std::string layout_help() {
  std::string help =
      "usage: vekhost layout SUBCOMMAND [ARGS...]\n"
      "\n"
      "Layout templates: page layouts written in the layout language, compiled by\n"
      "vekpanes into trees and kept in the item store as NAME.tpl.  A template name\n"
      "is 1 to 32 letters, digits, '_' and inner '.', not starting with a digit.\n"
      "\n";
  for (const layout_subcommand &s : subcommands) help += std::string(s.usage) + "\n";
  help +=
      "The host log goes to standard output (standard error with --json).  Exit\n"
      "status 0 when the work succeeded, 1 when a source does not compile or a\n"
      "template cannot be read (the message says which and why), 2 for bad usage,\n"
      "a bad template name or a missing store folder.\n";
  return help;
}

int layout_usage_error(std::string_view sub, const std::string &message) {
  std::fprintf(stderr, "vekhost layout %.*s: %s\n", static_cast<int>(sub.size()), sub.data(),
               message.c_str());
  // A sub that is not in the table gets the message without a usage line.
  if (const layout_subcommand *s = find_subcommand(sub)) {
    // Takes the synopsis and drops its indent: for list this prints "usage: vekhost layout list
    // [--store DIR]". A text without a line break would be used whole, since substr accepts npos
    // as the length.
    std::string_view usage = s->usage.substr(0, s->usage.find('\n'));
    while (!usage.empty() && usage.front() == ' ') usage.remove_prefix(1);
    std::fprintf(stderr, "usage: %.*s\n", static_cast<int>(usage.size()), usage.data());
  }
  return exit_usage;
}

// On success *i rests on the folder, ready for the caller's loop to step past it. *store is set
// before the folder is checked, so after a usage error it may hold the refused path.
int parse_store_option(std::string_view sub, std::span<char *> args, size_t *i,
                       std::string *store) {
  if (*i + 1 >= args.size() || std::string_view(args[*i + 1]).empty())
    return layout_usage_error(sub, "--store needs a folder");
  *store = args[++*i];
  std::error_code ec;
  // The folder must already exist; unlike the output folder of vekhost graph, it is not created.
  if (!fs::is_directory(*store, ec))
    return layout_usage_error(sub, "the store folder '" + *store + "' does not exist");
  return exit_ok;
}

// The caller owns the session and must test for null, which means vekpanes did not load and the
// message has been printed. The log sink is a parameter because the log has to leave standard
// output when --json output goes there.
std::unique_ptr<hk::session> layout_session(const std::string &store, std::FILE *log_sink) {
  hk::session_options options;
  options.log_sink = log_sink;
  options.store_dir = store;
  auto session = std::make_unique<hk::session>(options);
  std::string error;
  if (session->load_module("vekpanes", &error) == nullptr) {
    std::fprintf(stderr, "vekhost layout: %s\n", error.c_str());
    return nullptr;
  }
  return session;
}

std::string failure_text(hk::session &session, vek::status_t status) {
  std::string text = hk::status_text(status, session.inserts().take());
  // Strips one level word so that a caller can put its own in front: "ERROR: bad node" becomes
  // "bad node". The first match returns, and a text with neither prefix comes back whole.
  for (std::string_view level : {"ERROR: ", "WARNING: "})
    if (text.compare(0, level.size(), level) == 0) return text.substr(level.size());
  return text;
}

bool read_file(const std::string &path, std::string *bytes) {
  std::error_code ec;
  // Tested first because on some systems, Linux among them, a folder can be opened as a stream and
  // would fail later in less clear ways.
  if (fs::is_directory(path, ec)) return false;
  // Opening at the end makes tellg give the file's size, so the buffer is sized once; seekg then
  // goes back to the start.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff size = in.tellg();
  // tellg gives -1 on failure, which the cast to size_t below would turn into an enormous size.
  if (size < 0) return false;
  bytes->resize(static_cast<size_t>(size));
  in.seekg(0);
  // False when fewer bytes arrive than were measured, as when the file shrinks in between. An
  // empty file reads zero bytes and succeeds.
  return static_cast<bool>(in.read(bytes->data(), size));
}

// Splits a stored template into the class name from its header and the body after it. On failure
// *error is a clause beginning with "it" or "its", meant to follow the caller's own mention of the
// template, and the two results are left untouched.
bool read_template_file(const std::string &path, std::string *class_name, std::string *body,
                        std::string *error) {
  std::string bytes;
  if (!read_file(path, &bytes)) {
    *error = "it cannot be read";
    return false;
  }
  // The stream's offset is an int32_t, hence the size limit. A file shorter than the magic
  // compares unequal, so it is refused here without a length test of its own.
  if (bytes.size() > INT32_MAX || bytes.compare(0, hk::template_file_magic.size(),
                                                hk::template_file_magic) != 0) {
    *error = "it is not a stored template";
    return false;
  }
  vek::store_stream header = hk::store_stream_over(bytes);
  // Reading starts just behind the magic. The body is later cut at header.offset, so it depends on
  // read_stored_text moving that offset past the name.
  header.offset = static_cast<int32_t>(hk::template_file_magic.size());
  // A view, not a copy; it is turned into a string of its own before the local bytes go away.
  std::string_view name;
  if (!hk::read_stored_text(header, &name)) {
    *error = "its header is damaged";
    return false;
  }
  *class_name = std::string(name);
  *body = bytes.substr(static_cast<size_t>(header.offset));
  return true;
}

int run_layout(std::span<char *> args) {
  // With no subcommand the full help goes to standard error and the status is 2, since this is bad
  // usage and not a request for help.
  if (args.empty()) {
    std::fputs(layout_help().c_str(), stderr);
    return exit_usage;
  }
  const layout_subcommand *s = find_subcommand(args[0]);
  if (s == nullptr) {
    std::fprintf(stderr, "vekhost layout: unknown subcommand '%s'\n", args[0]);
    std::fputs(layout_help().c_str(), stderr);
    return exit_usage;
  }
  // Drops the subcommand's name, so a handler sees its own first argument at args[0], or an empty
  // span when there is none.
  return s->run(args.subspan(1));
}

}  // namespace vekhost
