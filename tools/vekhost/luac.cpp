/*
 * vekhost luac: compiles a Lua script to byte code through vekrun's
 * QEL.LUAC.
 */
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/files.h"
#include "hostkernel/loader.h"
#include "hostkernel/messages.h"
#include "hostkernel/session.h"
#include "tools/vekhost/commands.h"

namespace vekhost {

namespace {

namespace fs = std::filesystem;

/* The compiler's class, method and options. */
constexpr uint32_t method_compile = 4087;
constexpr uint16_t option_input_fileref = 5088;
constexpr uint16_t option_output_fileref = 5091;
constexpr uint16_t option_strip = 5092;

constexpr size_t fileref_limit = 8;

struct luac_request {
  std::string input;
  std::string output;
  bool strip = false;
};

int parse(std::span<char *> args, luac_request &r, const command &self) {
  std::vector<std::string> paths;
  for (char *arg : args) {
    std::string a = arg;
    // This test has to stay ahead of the "--" test, which would refuse --strip as unknown. Options
    // and paths may come in any order, since the paths are gathered first and counted at the end.
    if (a == "--strip") r.strip = true;
    else if (a.rfind("--", 0) == 0) return usage_error(self, "unknown option " + a);
    else paths.push_back(a);
  }
  if (paths.size() != 2) return usage_error(self, "name the source and the output file");
  r.input = paths[0];
  r.output = paths[1];
  return exit_ok;
}

/*
 * The input's fileref, which an unstripped chunk keeps as its source name:
 * the leading letters, digits and '_' of the file's base name, at most 8
 * of them ("SOURCE" when there are none).
 */
std::string source_fileref(const std::string &path) {
  std::string base = fs::path(path).stem().string();
  std::string name;
  for (char c : base) {
    // The first other character ends the name rather than being dropped: my-script.lua gives "my",
    // long_script.lua gives "long_scr" and -x.lua falls back to "SOURCE". The cast matters because
    // isalnum is undefined for negative char values.
    if (name.size() == fileref_limit || !(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      break;
    name.push_back(c);
  }
  return name.empty() ? "SOURCE" : name;
}

/* Compiles through a QEL.LUAC object; the status of its compile method. */
vek::status_t compile(hk::session &session, const std::string &input_fileref,
                      const std::string &output_fileref, bool strip) {
  void *compiler = nullptr;
  vek::status_t status = hk::create_host_object(session, "qel", "luac", {}, &compiler);
  if (vek::status_failed(status)) return status;
  vek::host_arg_item options[3] = {
      vek::item_text(option_input_fileref, input_fileref.data(),
                     static_cast<uint16_t>(input_fileref.size())),
      vek::item_text(option_output_fileref, output_fileref.data(),
                     static_cast<uint16_t>(output_fileref.size())),
      vek::item_boolean(option_strip, strip)};
  status = vek::kernel_call_method(compiler, nullptr, method_compile, 3, options);
  // Reached whether the method succeeded or failed, so the object is ended on both paths; status
  // still holds the method's result.
  vek::object_term(compiler);
  return status;
}

}  // namespace

int run_luac(std::span<char *> args) {
  const command &self = *find_command("luac");
  luac_request request;
  // Any value but exit_ok is already the command's exit status, and usage_error has printed the
  // message.
  if (int rc = parse(args, request, self); rc != exit_ok) return rc;

  std::error_code ec;
  if (!fs::is_regular_file(request.input, ec)) {
    std::fprintf(stderr, "vekhost luac: cannot read '%s'\n", request.input.c_str());
    return exit_failed;
  }
  const fs::path output = fs::absolute(request.output, ec).lexically_normal();
  const fs::path folder = output.parent_path();
  // An output such as out/ has no file name after normalizing and is refused, as are an existing
  // folder and a path whose folder is missing. ec has to be tested first, because the is_directory
  // calls overwrite the result left by absolute.
  if (ec || output.filename().empty() || !fs::is_directory(folder, ec) ||
      fs::is_directory(output, ec)) {
    std::fprintf(stderr, "vekhost luac: cannot write '%s'\n", request.output.c_str());
    return exit_failed;
  }

  /* The output's folder is the session's output folder, the one place it
   * may write. */
  hk::session_options options;
  // The session's log shares standard output, while the messages printed directly in this function
  // go to stderr.
  options.log_sink = stdout;
  options.output_dir = folder.string();
  hk::session session(options);

  const std::string input_fileref = source_fileref(request.input);
  // Eight blanks and a terminator, handed to assign as a writable buffer and read back as a string
  // for compile, so the assignment has to come first.
  char output_fileref[fileref_limit + 1] = "        ";
  vek::status_t status = session.assign_fileref(input_fileref, request.input);
  if (!vek::status_failed(status))
    status = session.files().assign(output_fileref, nullptr, output.string(), false);
  if (vek::status_failed(status)) {
    session.log().line(hk::status_text(status, session.inserts().take()));
    return exit_failed;
  }
  std::string error;
  // The class that compile() creates an object of comes from this module, so the load has to
  // precede that call.
  if (session.load_module("vekrun", &error) == nullptr) {
    std::fprintf(stderr, "vekhost luac: %s\n", error.c_str());
    return exit_failed;
  }

  status = compile(session, input_fileref, output_fileref, request.strip);
  if (vek::status_failed(status)) {
    session.log().line(hk::status_text(status, session.inserts().take()));
    return exit_failed;
  }
  return exit_ok;
}

}  // namespace vekhost
