/*
 * Collects NAME=PATH pairs while a command line is read, then assigns them once a session exists.
 * The parser appends each checked pair to the caller's list, and the assigner walks that list in
 * the order given.
 */
#include "tools/vekhost/fileref_option.h"

#include <sys/stat.h>

#include <cstdio>

namespace vekhost {

namespace {

/* A fileref name: 1 to 8 letters, digits, '_', '#', '@' or '$', not a digit first. */
bool is_fileref_name(const std::string &name) {
  if (name.empty() || name.size() > 8 || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
          c == '_' || c == '#' || c == '@' || c == '$'))
      return false;
  return true;
}

}  // namespace

int parse_fileref_option(std::span<char *> args, size_t *i, fileref_options *out,
                         const command &self) {
  if (*i + 1 >= args.size()) return usage_error(self, "--fileref needs NAME=PATH");
  // Leaves *i on the value, so a caller's loop that steps by one goes on to the next option.
  std::string value = args[++*i];
  // The first '=' divides the value, so a path may hold more of them: a=b=c gives the name a and
  // the path b=c.
  size_t eq = value.find('=');
  std::string name = value.substr(0, eq == std::string::npos ? 0 : eq);
  if (eq == std::string::npos || !is_fileref_name(name))
    return usage_error(self, "--fileref takes NAME=PATH, NAME 1 to 8 letters, digits or _, not '" +
                                 value + "'");
  std::string path = value.substr(eq + 1);
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0)
    return usage_error(self, "--fileref " + name + ": '" + path + "' does not exist");
  out->emplace_back(name, path);
  return exit_ok;
}

bool assign_fileref_options(hk::session &session, const fileref_options &filerefs,
                            const command &self) {
  // Stops at the first failure; filerefs assigned before it are not taken back here.
  for (const auto &[name, path] : filerefs)
    if (vek::status_failed(session.assign_fileref(name, path))) {
      std::fprintf(stderr, "vekhost %.*s: cannot assign the fileref %s to '%s'\n",
                   static_cast<int>(self.name.size()), self.name.data(), name.c_str(), path.c_str());
      return false;
    }
  return true;
}

}  // namespace vekhost
