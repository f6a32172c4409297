/*
 * vekhost layout list: a line per template of the item store, by name.
 * Each template is loaded as dump loads it, so that a damaged one is
 * named with what is wrong.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "frame/dispatch.h"
#include "hostkernel/classes/template/template_store.h"
#include "tools/vekhost/commands.h"
#include "tools/vekhost/layout_commands.h"
#include "tools/vekhost/layout_show.h"
#include "tools/vekhost/layout_stored.h"

namespace vekhost {

namespace {

namespace fs = std::filesystem;

// An empty problem marks a good template. Otherwise problem holds the message and trees stays
// empty.
struct listed {
  std::string name, class_name, trees, problem;
  uintmax_t size = 0;
};

}  // namespace

int run_layout_list(std::span<char *> args) {
  std::string store = ".";
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (a == "--store") {
      if (int rc = parse_store_option("list", args, &i, &store); rc != exit_ok) return rc;
    } else {
      return layout_usage_error("list", "unexpected argument '" + std::string(a) + "'");
    }
  }
  std::error_code ec;
  if (!fs::is_directory(store, ec))
    return layout_usage_error("list", "the store folder '" + store + "' does not exist");
  std::vector<std::string> names;
  // Passing ec keeps an error on opening the folder from throwing. Files with another extension,
  // folders named like templates and names that are not valid template names are left out without
  // a message.
  for (const fs::directory_entry &entry : fs::directory_iterator(store, ec)) {
    if (entry.path().extension() != ".tpl" || !entry.is_regular_file(ec)) continue;
    std::string name = entry.path().stem().string();
    if (hk::valid_template_name(name)) names.push_back(name);
  }
  // A directory iterator gives entries in no particular order, so the names are sorted to make the
  // output stable.
  std::sort(names.begin(), names.end());

  auto session = layout_session(store, stdout);
  if (!session) return exit_failed;
  std::vector<listed> lines;
  for (const std::string &name : names) {
    listed l;
    l.name = name;
    std::string path = (fs::path(store) / (name + ".tpl")).string();
    l.size = fs::file_size(path, ec);
    std::string body, error;
    void *object = nullptr;
    stored_layout layout;
    // Three checks run in turn and the first that fails supplies the problem: the file header, the
    // load into an object, then the decoding of the body. A file with a bad header is so not
    // loaded at all.
    if (!read_template_file(path, &l.class_name, &body, &error)) {
      l.problem = error;
    } else if (vek::status_t status = hk::load_template(*session, name, &object);
               vek::status_failed(status)) {
      l.problem = failure_text(*session, status);
    } else if (!decode_stored_layout(l.class_name, body, &layout, &error)) {
      l.problem = error;
    } else {
      l.trees = layout_tree_list(layout);
    }
    // The object is set once the load has worked, and it has to be released also when the decoding
    // after it failed. The null start value covers a template that never got as far as loading.
    if (object) vek::object_term(object);
    lines.push_back(l);
  }

  // The columns are at least 4 and 5 wide and grow to the longest entry, so all templates are
  // gathered before the first line is printed. Names "a" and "invoice" give a name column of 7.
  size_t name_width = 4, class_width = 5;
  for (const listed &l : lines) {
    name_width = std::max(name_width, l.name.size());
    class_width = std::max(class_width, l.class_name.size());
  }
  int rc = exit_ok;
  for (const listed &l : lines) {
    if (!l.problem.empty()) {
      std::fprintf(stdout, "ERROR: The template %s is damaged: %s\n", l.name.c_str(),
                   l.problem.c_str());
      // One damaged template makes the whole command fail, but the others are still listed.
      rc = exit_failed;
      continue;
    }
    // The "*" widths are read as int, hence the casts from size_t; %ju matches the uintmax_t size.
    std::fprintf(stdout, "%-*s  %-*s  %8ju bytes  %s\n", static_cast<int>(name_width),
                 l.name.c_str(), static_cast<int>(class_width), l.class_name.c_str(), l.size,
                 l.trees.c_str());
  }
  return rc;
}

}  // namespace vekhost
