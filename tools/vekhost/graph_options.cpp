/*
 * Fills a graph_command from the command line in two steps. The loop takes options in whatever
 * order they come and gathers the other words; the checks that need the whole line follow, so
 * --tagset may stand before the --dest script it depends on. The first fault prints a usage error
 * and returns, leaving the command partly filled, so a caller must not use it unless the result is
 * exit_ok. When an option is repeated, the last value wins.
 */
#include "tools/vekhost/graph_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vekhost {

namespace {

namespace fs = std::filesystem;

// The error text for --width and --height and the help in graph_usage.cpp spell this limit out as
// digits, so all three must change together.
constexpr int32_t max_side = 16384;
// Also written as 2400 in the --dpi error text and in the help.
constexpr double max_dpi = 2400;
// One day; in milliseconds that is 86,400,000, far inside the int64_t it is stored in.
constexpr double max_timeout_seconds = 86400;

// Takes digits alone, so a sign, a blank or 1e3 is refused. *value is written only on success.
bool whole_number(const std::string &text, int64_t *value) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  // Nine digits reach at most 999999999, so strtoll cannot overflow. Leading zeros count too:
  // 0000000640 has ten digits and is refused.
  if (text.size() > 9) return false;
  *value = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

bool real_number(const std::string &text, double *value) {
  if (text.empty()) return false;
  char *end = nullptr;
  errno = 0;
  *value = std::strtod(text.c_str(), &end);
  // *end == 0 means the whole text was used, so 96dpi fails, and errno catches values out of
  // range. The letters shut out forms strtod would accept: x and p for hexadecimal, n for nan and
  // inf. Exponents such as 1e2 still pass. *value may have been changed even when the result is
  // false.
  return errno == 0 && end && *end == 0 && std::isfinite(*value) &&
         text.find_first_of("xXpPnN") == std::string::npos;
}

/* A tagset's name: letters, digits and '_', not starting with a digit. */
bool tagset_name(const std::string &name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

std::string upper(std::string text) {
  // The cast to unsigned char is needed because the <cctype> functions are undefined for negative
  // char values, which bytes above 127 can be.
  for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

int parse_graph_command(std::span<char *> args, graph_command *c, const command &self) {
  std::vector<std::string> positional;
  bool name_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    // Steps the loop's own i, so the value is not read again as an option. The next word is taken
    // whatever it looks like: --name --grf names the graph "--grf".
    auto value = [&](std::string *out) -> bool {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--out") {
      if (!value(&v) || v.empty()) return usage_error(self, "--out needs a folder");
      c->out_dir = v;
    } else if (a == "--dest") {
      if (!value(&v)) return usage_error(self, "--dest needs html, document, printer or script");
      if (v == "html") c->kind = hk::graph_kind::html;
      else if (v == "document") c->kind = hk::graph_kind::document;
      else if (v == "printer") c->kind = hk::graph_kind::printer;
      else if (v == "script") c->kind = hk::graph_kind::script;
      else return usage_error(self, "--dest must be html, document, printer or script, not '" + v + "'");
    } else if (a == "--device") {
      if (!value(&v) || v.empty()) return usage_error(self, "--device needs a type");
      c->device = upper(v);
    } else if (a == "--width" || a == "--height") {
      int64_t n = 0;
      // The order matters: n holds the number only once whole_number has succeeded, so the range
      // is tested last.
      if (!value(&v) || !whole_number(v, &n) || n < 1 || n > max_side)
        return usage_error(self, a + " must be a whole number of pixels from 1 to 16384");
      (a == "--width" ? c->width : c->height) = static_cast<int32_t>(n);
    } else if (a == "--dpi") {
      double d = 0;
      if (!value(&v) || !real_number(v, &d) || d <= 0 || d > max_dpi)
        return usage_error(self, "--dpi must be a number above 0 and at most 2400");
      c->dpi = d;
    } else if (a == "--name") {
      if (!value(&v)) return usage_error(self, "--name needs a name");
      if (v.empty()) return usage_error(self, "--name must not be empty");
      c->name = v;
      // Remembered apart from c->name so that the default taken from the report cannot replace a
      // name the user gave.
      name_given = true;
    } else if (a == "--description") {
      // Unlike most values here, an empty description is accepted.
      if (!value(&v)) return usage_error(self, "--description needs a text");
      c->description = v;
    } else if (a == "--inline") {
      c->inline_pictures = true;
    } else if (a == "--grf") {
      c->grf = true;
    } else if (a == "--trace") {
      c->trace = true;
    } else if (a == "--timing") {
      c->timing = true;
    } else if (a == "--ps-version") {
      if (!value(&v) || v.empty()) return usage_error(self, "--ps-version needs a version");
      c->ps_version = v;
    } else if (a == "--print-service") {
      if (!value(&v) || v.empty()) return usage_error(self, "--print-service needs a folder");
      c->print_service = v;
    } else if (a == "--print-timeout") {
      double d = 0;
      if (!value(&v) || !real_number(v, &d) || d <= 0 || d > max_timeout_seconds)
        return usage_error(self, "--print-timeout must be a number of seconds above 0");
      // Rounded up because 0 stands for "no limit given": 0.0001 seconds is 0.1 ms and becomes 1,
      // not 0.
      c->print_timeout_ms = static_cast<int64_t>(std::ceil(d * 1000));
    } else if (a == "--tagset") {
      if (!value(&v) || v.empty()) return usage_error(self, "--tagset needs a tagset file");
      c->tagset = v;
    } else if (a.rfind("--", 0) == 0) {
      return usage_error(self, "unknown option " + a);
    } else {
      // Only a leading "--" marks an option, so a word such as -x lands here as a report or VE.
      positional.push_back(a);
    }
  }
  if (positional.empty()) return usage_error(self, "name a report file and at least one VE");
  if (positional.size() < 2) return usage_error(self, "name at least one VE after the report");
  std::error_code ec;
  if (!c->tagset.empty()) {
    if (c->kind != hk::graph_kind::script) return usage_error(self, "--tagset needs --dest script");
    fs::path tagset(c->tagset);
    if (tagset.extension() != ".lua") return usage_error(self, "the tagset file must end in .lua");
    if (!fs::is_regular_file(tagset, ec)) return usage_error(self, "cannot read the tagset '" + c->tagset + "'");
    // The stem is what must be a valid name: charts.lua gives charts and passes, my-charts.lua
    // fails on the '-'.
    if (!tagset_name(tagset.stem().string()))
      return usage_error(self, "the tagset's name '" + tagset.stem().string() +
                                   "' must be letters, digits and '_', not starting with a digit");
    c->tagset = fs::absolute(tagset, ec).lexically_normal().string();
  }
  fs::path report(positional[0]);
  if (!fs::is_regular_file(report, ec)) return usage_error(self, "cannot read the report '" + positional[0] + "'");
  c->report = fs::absolute(report, ec).lexically_normal().string();
  // The first word is the report and the rest are VEs, kept in order: r.json bar pie gives the VEs
  // bar and pie. Whether a VE is a known one is not checked here.
  c->ves.assign(positional.begin() + 1, positional.end());
  for (const std::string &ve : c->ves)
    if (ve.empty()) return usage_error(self, "a VE must not be empty");
  // For data/sales.json the name becomes sales.
  if (!name_given) c->name = report.stem().string();
  if (c->name.empty()) return usage_error(self, "the graph's name must not be empty");
  return exit_ok;
}

}  // namespace vekhost
