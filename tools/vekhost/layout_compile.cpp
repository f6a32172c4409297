/*
 * vekhost layout compile: compiles a layout source in a new layout object
 * (method 522) and stores it in the item store.  A source that does not
 * compile stores nothing, so a template of the name stays as it was.
 */
#include <cstdio>
#include <filesystem>

#include "frame/dispatch.h"
#include "host/template.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/template/template_compile.h"
#include "hostkernel/classes/template/template_state.h"
#include "hostkernel/classes/template/template_store.h"
#include "tools/vekhost/commands.h"
#include "tools/vekhost/layout_commands.h"
#include "tools/vekhost/layout_stored.h"

namespace vekhost {

namespace {

namespace fs = std::filesystem;

// The empty name stands for "not given" until parse fills it from the source path. The store
// defaults to the current folder.
struct compile_request {
  std::string source;
  std::string name;
  std::string store = ".";
  bool trace = false;
};

// Takes one positional argument, the source, in any place among the options. A second one, or an
// unknown word starting with "--", ends in a usage error, whose status goes back to the caller
// unchanged.
int parse(std::span<char *> args, compile_request *r) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (a == "--store") {
      // The helper gets &i because it steps onto the folder argument itself. The loop's own ++i
      // then moves past it.
      if (int rc = parse_store_option("compile", args, &i, &r->store); rc != exit_ok) return rc;
    } else if (a == "--name") {
      if (i + 1 >= args.size()) return layout_usage_error("compile", "--name needs a name");
      r->name = args[++i];
    } else if (a == "--trace") {
      r->trace = true;
    } else if (a.rfind("--", 0) == 0 || !r->source.empty()) {
      return layout_usage_error("compile", "unexpected argument '" + std::string(a) + "'");
    } else {
      r->source = a;
    }
  }
  if (r->source.empty()) return layout_usage_error("compile", "name the layout source");
  // The default name is the file name without its last extension: "forms/bill.src" gives "bill",
  // and "a.b.txt" gives "a.b". It has to be set before the check below, which so covers given and
  // derived names alike.
  if (r->name.empty()) r->name = fs::path(r->source).stem().string();
  if (!hk::valid_template_name(r->name))
    return layout_usage_error("compile", "'" + r->name + "' is not a template name");
  return exit_ok;
}

}  // namespace

int run_layout_compile(std::span<char *> args) {
  compile_request request;
  if (int rc = parse(args, &request); rc != exit_ok) return rc;
  std::string text;
  // The source is read before a session is made, so an unreadable file ends the command without
  // starting one.
  if (!read_file(request.source, &text)) {
    std::fprintf(stdout, "ERROR: The layout source %s cannot be read.\n", request.source.c_str());
    return exit_failed;
  }

  auto session = layout_session(request.store, stdout);
  if (!session) return exit_failed;
  void *layout = nullptr;
  vek::status_t status = hk::create_host_object(*session, "template", "layout", {}, &layout);
  if (vek::status_failed(status)) {
    std::fprintf(stdout, "ERROR: No layout object could be made: %s\n",
                 failure_text(*session, status).c_str());
    return exit_failed;
  }
  // The bit must be in the object's options before the compile method is called. It is ORed in to
  // keep the other bits of that option word.
  if (request.trace) hk::template_state_of(layout)->options[0] |= vek::template_option_trace;

  hk::template_source source;
  source.text = text;
  source.file = request.source;
  source.name = request.name;
  // The item carries the address of source, not its contents. Source therefore has to outlive the
  // call, and its error and statements fields are read from this same variable afterwards.
  vek::host_arg_item item = vek::item_pointer(0, &source);
  status = vek::kernel_call_method(layout, nullptr, hk::method_compile_template, 1, &item);
  // The template is stored just when the compile did not fail. From here status holds the result
  // of whichever step ran last, so one check below serves both.
  if (!vek::status_failed(status)) status = hk::store_template(*session, layout, request.name);
  // The object is released before status is looked at, so the failing path and the good one both
  // give it up.
  vek::object_term(layout);
  if (vek::status_failed(status)) {
    /* The compiler logged what was wrong with the source. */
    if (source.error.empty())
      std::fprintf(stdout, "ERROR: The layout %s was not stored: %s\n", request.name.c_str(),
                   failure_text(*session, status).c_str());
    return exit_failed;
  }

  std::string path = (fs::path(request.store) / (request.name + ".tpl")).string();
  std::string class_name, body, error;
  size_t nodes = 0;
  // The node count is taken from the file just written and serves the note alone. If that file
  // cannot be read back, nodes stays 0 and the command still ends with exit_ok.
  if (read_template_file(path, &class_name, &body, &error))
    count_stored_nodes(class_name, body, &nodes);
  // Adds the plural "s" for any count but one: 0 gives "0 nodes", 1 gives "1 node", 2 gives "2
  // nodes".
  auto counted = [](size_t n, const char *what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  session->log().line("NOTE: The layout " + request.name + " was compiled from " +
                      counted(static_cast<size_t>(source.statements), "statement") + " into " +
                      counted(nodes, "node") + " and stored in the item store as " +
                      request.name + ".tpl.");
  return exit_ok;
}

}  // namespace vekhost
