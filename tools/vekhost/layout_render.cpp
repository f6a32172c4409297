/*
 * vekhost layout render: a stored template rendered over an event file
 * into DIR/layout.html with the trace of its events in DIR/trace.jsonl;
 * vekhost layout describe: the description events of a template and its
 * entry selection.
 */
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "host/ids.h"
#include "hostkernel/classes/layout_output/json_text.h"
#include "hostkernel/classes/layout_output/layout_render.h"
#include "hostkernel/classes/template/template_store.h"
#include "hostkernel/macros.h"
#include "hostkernel/session.h"
#include "tools/vekhost/commands.h"
#include "tools/vekhost/layout_commands.h"
#include "tools/vekhost/layout_stored.h"

namespace vekhost {

namespace {

namespace fs = std::filesystem;

// The macros are kept apart from the options because they go into the session's macro table, while
// the values of --set travel inside the options to render_layout.
struct render_request {
  hk::layout_render_options options;
  std::string store = ".";
  std::vector<std::pair<std::string, std::string>> macros;
};

// Splits at the first '=', so the value may hold more of them: "a=b=c" gives "a" and "b=c", and
// "a=" gives an empty value. "=x" and "x" are refused. The pair is already filled when the name
// check fails, so use it only on true.
bool assignment(std::string_view text, std::pair<std::string, std::string> *out) {
  size_t eq = text.find('=');
  if (eq == 0 || eq == std::string_view::npos) return false;
  *out = {std::string(text.substr(0, eq)), std::string(text.substr(eq + 1))};
  return hk::macro_table::valid_name(out->first);
}

// Accepts exactly YYYY-MM-DD for a day that exists in the calendar. The length, dash and digit
// checks must come first: they make sure that the substr and stoi calls below get plain digits and
// cannot throw.
bool valid_date(const std::string &date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (date[i] < '0' || date[i] > '9') return false;
  int month = std::stoi(date.substr(5, 2)), day = std::stoi(date.substr(8, 2));
  int year = std::stoi(date.substr(0, 4));
  // February stands at 29 here and the leap year rule below takes the day away again: 2000-02-29
  // and 2024-02-29 pass, 1900-02-29 and 2023-02-29 do not. The month range is tested before it is
  // used as an index.
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > days[month - 1]) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return !(month == 2 && day == 29 && !leap);
}

// The date in the local time zone, in the same form valid_date accepts.
std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

int parse_render(std::span<char *> args, render_request *r) {
  std::vector<std::string> positional;
  hk::layout_render_options &o = r->options;
  // The default is set before the options are read, so that --today replaces it.
  o.today = today();
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    // Reads the argument after the current option. It captures i by reference, so taking the value
    // also moves the loop past it. A missing value and an empty one are refused alike.
    auto value = [&](const char *what, std::string *out) {
      if (i + 1 >= args.size() || std::string_view(args[i + 1]).empty())
        return layout_usage_error("render", std::string(a) + " needs " + what);
      *out = args[++i];
      return exit_ok;
    };
    std::string text;
    if (a == "--store") {
      if (int rc = parse_store_option("render", args, &i, &r->store); rc != exit_ok) return rc;
    } else if (a == "--document") {
      if (int rc = value("a name", &o.document); rc != exit_ok) return rc;
    } else if (a == "--out") {
      if (int rc = value("a folder", &o.out_dir); rc != exit_ok) return rc;
    } else if (a == "--today") {
      if (int rc = value("a date", &o.today); rc != exit_ok) return rc;
      if (!valid_date(o.today))
        return layout_usage_error("render", "'" + o.today + "' is not a date YYYY-MM-DD");
    } else if (a == "--set" || a == "--macro") {
      if (int rc = value("NAME=VALUE", &text); rc != exit_ok) return rc;
      std::pair<std::string, std::string> pair;
      if (!assignment(text, &pair))
        return layout_usage_error("render", "'" + text + "' is not NAME=VALUE with a name of letters, digits and '_'");
      (a == "--set" ? o.values : r->macros).push_back(std::move(pair));
    } else if (a.rfind("--", 0) == 0) {
      return layout_usage_error("render", "unknown option " + std::string(a));
    } else {
      positional.emplace_back(a);
    }
  }
  // The positional arguments are gathered first and counted at the end, so options may stand
  // before, between or after them.
  if (positional.size() != 2) return layout_usage_error("render", "name a template and an event file");
  o.template_name = positional[0];
  o.events = positional[1];
  if (!hk::valid_template_name(o.template_name))
    return layout_usage_error("render", "'" + o.template_name + "' is not a template name");
  std::error_code ec;
  if (!o.out_dir.empty()) {
    // The results of exists and create_directories are not looked at; the is_directory test after
    // them decides. It also catches a plain file of that name. The folder is made during parsing,
    // so it remains if the rendering fails later.
    if (!fs::exists(o.out_dir, ec)) fs::create_directories(o.out_dir, ec);
    if (!fs::is_directory(o.out_dir, ec))
      return layout_usage_error("render", "cannot use '" + o.out_dir + "' as the output folder");
  }
  return exit_ok;
}

}  // namespace

int run_layout_render(std::span<char *> args) {
  render_request request;
  if (int rc = parse_render(args, &request); rc != exit_ok) return rc;
  auto session = layout_session(request.store, stdout);
  if (!session) return exit_failed;
  // The macros are set after the session is made and before render_layout runs, so they are in
  // place when the template is rendered.
  for (const auto &[name, value] : request.macros)
    hk::macro_table::session_table().set_text(name, value);
  std::string message;
  // Input the renderer rejects is reported like a usage error, on standard error with exit_usage.
  // A failed rendering leaves the switch and is written to the session's log with exit_failed.
  switch (hk::render_layout(*session, request.options, &message)) {
    case hk::layout_outcome::done: return exit_ok;
    case hk::layout_outcome::bad_input:
      std::fprintf(stderr, "vekhost layout render: %s\n", message.c_str());
      return exit_usage;
    case hk::layout_outcome::failed: break;
  }
  session->log().line("ERROR: " + message);
  session->log().line("ERROR: The layout " + request.options.template_name +
                      " was not rendered; nothing was written.");
  return exit_failed;
}

int run_layout_describe(std::span<char *> args) {
  std::string name, store = ".";
  bool json = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (a == "--store") {
      if (int rc = parse_store_option("describe", args, &i, &store); rc != exit_ok) return rc;
    } else if (a == "--json") {
      json = true;
    } else if (a.rfind("--", 0) == 0 || !name.empty()) {
      return layout_usage_error("describe", "unexpected argument '" + std::string(a) + "'");
    } else {
      name = a;
    }
  }
  if (name.empty()) return layout_usage_error("describe", "name the template");
  if (!hk::valid_template_name(name))
    return layout_usage_error("describe", "'" + name + "' is not a template name");
  // As in dump, --json moves the log to standard error so that standard output can be parsed.
  std::FILE *log = json ? stderr : stdout;
  auto session = layout_session(store, log);
  if (!session) return exit_failed;
  hk::layout_description d;
  std::string message;
  if (hk::describe_layout(*session, name, &d, &message) != hk::layout_outcome::done) {
    std::fprintf(log, "ERROR: %s\n", message.c_str());
    return exit_failed;
  }
  std::string out;
  // The nesting of the text form: a start event goes one level down and an end event one level up.
  // The first node is indented by 2 spaces, a node inside it by 4.
  int depth = 0;
  for (const hk::described_event &e : d.events) {
    // The JSON form writes one object a line for start and end events alike. The text form prints
    // nothing for an end event.
    if (json) {
      out += "{\"id\": 6027, \"items\": " + e.json + "}\n";
      continue;
    }
    // A negative kind marks the event of the layout itself rather than of a node. Its name
    // continues the "layout" line, the description gets a line of its own, and a text with any
    // other id is shown as notes.
    if (e.kind < 0) {
      out += "layout";
      for (const auto &[id, text] : e.texts) {
        if (id == vek::attr_name) out += " " + text;
        else out += std::string(id == vek::attr_description ? "\n  description: " : "\n  notes: ") + text;
      }
      out += "\n";
    } else if (e.start) {
      out += std::string(static_cast<size_t>(2 * ++depth), ' ') + node_kind_name(e.kind) + e.words + "\n";
    } else if (depth > 0) {
      --depth;
    }
  }
  // An empty selection prints nothing in either form. In JSON it is one more line after the
  // events, told apart from them by its "selection" key.
  if (!d.selection.empty()) {
    if (json) {
      out += "{\"selection\": ";
      hk::append_json_string(out, d.selection);
      out += "}\n";
    } else {
      out += "selection: " + d.selection + "\n";
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return exit_ok;
}

}  // namespace vekhost
