/*
 * vekhost run: runs a Lua script inside the host through vekrun's QEL.LUA.
 */
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "hostkernel/loader.h"
#include "hostkernel/messages.h"
#include "hostkernel/names.h"
#include "hostkernel/session.h"
#include "hostkernel/settings.h"
#include "hostkernel/transcoder.h"
#include "tools/vekhost/commands.h"
#include "tools/vekhost/fileref_option.h"
#include "tools/vekhost/script_object.h"

namespace vekhost {

namespace {

struct run_request {
  std::string scripts_dir;
  std::string store_dir;
  std::string out_dir;             /* --out: the output folder; empty: the current folder */
  std::string registry_dir;        /* --registry: the registry's folder; empty: the default */
  bool profile = false;            /* --profile: the run starts the line profiler */
  bool xml = false;                /* --xml: the run's object is a QEL.LUAXML */
  std::string script;              /* a path to a .lua file, or a run name */
  std::vector<std::pair<std::string, std::string>> options;
  fileref_options filerefs;         /* --fileref NAME=PATH */
  std::vector<std::pair<std::string, std::string>> settings;   /* --setting NAME=VALUE */
};

/* A host setting's value: a decimal integer, or a text. */
void apply_setting(hk::session &session, const std::string &name, const std::string &value) {
  std::u16string n = hk::utf16_from_session(name);
  size_t digits = value.size() > 1 && value[0] == '-' ? 1 : 0;
  bool integer = value.size() > digits && value.size() - digits <= 18 &&
                 value.find_first_not_of("0123456789", digits) == std::string::npos;
  if (integer) session.settings().set_integer(n, std::stoll(value));
  else session.settings().set_text(n, hk::utf16_from_session(value));
}

bool is_directory(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/* Why path cannot be run as a script file, or empty when it can: it must
 * be a regular file, for a FIFO or a device would be waited on. */
std::string unusable_file(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "cannot read '" + path + "'";
  if (S_ISDIR(st.st_mode)) return "'" + path + "' is a folder, not a script file";
  if (!S_ISREG(st.st_mode)) return "'" + path + "' is not a regular file";
  return {};
}

/* "dir/name.lua" -> ("dir", "name"); false when it is no .lua path. */
bool split_script_path(const std::string &path, std::string *dir, std::string *name) {
  constexpr std::string_view suffix = ".lua";
  if (path.size() <= suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  size_t slash = path.rfind('/');
  *dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  *name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  name->resize(name->size() - suffix.size());
  return !name->empty();
}

int parse(std::span<char *> args, run_request &r, const command &self) {
  size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string a = args[i];
    if (a == "--scripts" || a == "--store") {
      if (i + 1 >= args.size()) return usage_error(self, a + " needs a folder");
      std::string dir = args[++i];
      if (!is_directory(dir)) return usage_error(self, "'" + dir + "' is not a folder");
      (a == "--scripts" ? r.scripts_dir : r.store_dir) = dir;
    } else if (a == "--out") {
      if (int rc = parse_folder_option(args, &i, &r.out_dir, self); rc != exit_ok) return rc;
    } else if (a == "--fileref") {
      if (int rc = parse_fileref_option(args, &i, &r.filerefs, self); rc != exit_ok) return rc;
    } else if (a == "--registry") {
      if (int rc = parse_folder_option(args, &i, &r.registry_dir, self); rc != exit_ok) return rc;
    } else if (a == "--setting") {
      std::string v = i + 1 < args.size() ? args[++i] : "";
      size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0)
        return usage_error(self, "--setting takes NAME=VALUE, not '" + v + "'");
      r.settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (a == "--profile") {
      r.profile = true;
    } else if (a == "--xml") {
      r.xml = true;
    } else if (a.rfind("--", 0) == 0) {
      return usage_error(self, "unknown option " + a);
    } else {
      break;
    }
  }
  if (i >= args.size()) return usage_error(self, "name the script to run");
  r.script = args[i++];
  for (; i < args.size(); ++i) {
    std::string a = args[i];
    size_t eq = a.find('=');
    if (eq == std::string::npos || eq == 0)
      return usage_error(self, "a run option is NAME=VALUE, not '" + a + "'");
    r.options.emplace_back(a.substr(0, eq), a.substr(eq + 1));
  }
  return exit_ok;
}

}  // namespace

int run_run(std::span<char *> args) {
  const command &self = *find_command("run");
  run_request request;
  if (int rc = parse(args, request, self); rc != exit_ok) return rc;

  std::string run_name = request.script;
  std::string script_dir = request.scripts_dir;
  std::string dir, base;
  if (split_script_path(request.script, &dir, &base)) {
    if (std::string why = unusable_file(request.script); !why.empty()) {
      std::fprintf(stderr, "vekhost run: %s\n", why.c_str());
      return exit_failed;
    }
    /* The host looks a run name up by its part after the last point, so
     * the folder's member of that name would run in this file's place. */
    if (size_t point = base.rfind('.'); point != std::string::npos) {
      std::fprintf(stderr,
                   "vekhost run: cannot run '%s': a run name is looked up by its part after "
                   "the last point, which would run '%s.lua' instead; rename the file so that "
                   "its name holds no point before .lua\n",
                   request.script.c_str(), base.substr(point + 1).c_str());
      return exit_failed;
    }
    script_dir = dir;
    run_name = base;
  }

  if (!request.out_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(request.out_dir, ec);
    if (!is_directory(request.out_dir))
      return usage_error(self, "cannot use '" + request.out_dir + "' as the output folder");
  }

  hk::session_options options;
  options.log_sink = stdout;
  options.store_dir = request.store_dir;
  options.output_dir = request.out_dir;
  options.registry_dir = request.registry_dir;
  hk::session session(options);
  for (const auto &[name, value] : request.settings) apply_setting(session, name, value);
  if (!script_dir.empty()) {
    vek::status_t s = session.assign_fileref("VEKRUN", script_dir);
    if (vek::status_failed(s)) {
      std::fprintf(stderr, "vekhost run: cannot use '%s' as the script folder\n", script_dir.c_str());
      return exit_failed;
    }
  }

  if (!assign_fileref_options(session, request.filerefs, self)) return exit_failed;

  std::string error;
  if (session.load_module("vekrun", &error) == nullptr) {
    std::fprintf(stderr, "vekhost run: %s\n", error.c_str());
    return exit_failed;
  }

  script_object script(session, request.xml ? "luaxml" : "lua");
  vek::status_t status = script.create();
  if (!vek::status_failed(status))
    status = script.run(run_name, request.options, request.profile);
  if (vek::status_failed(status)) {
    session.log().line(hk::status_text(status, session.inserts().take()));
    return exit_failed;
  }
  return exit_ok;
}

}  // namespace vekhost
