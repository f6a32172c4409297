/*
 * Turns a print request into an argument list and works out the path of the program that takes it;
 * nothing is started here. The two functions share no state, so they can be called in either
 * order. The path depends on the environment at the time of the call.
 */
#include "graph/print_command.h"

#include <cmath>
#include <cstring>

#include "frame/kernel_graph_text.h"
#include "graph/graph_support.h"
#include "host/services.h"

namespace vek {

namespace {

constexpr char core_home_marker[] = "VekCoreHome";

std::string decimal(int32_t value) {
  // Twelve characters hold the longest value, -2147483648, which takes eleven.
  char text[12];
  return std::string(text, static_cast<size_t>(kernel_int_to_text(value, text)));
}

/* The environment variable's value: empty when not set or too long. */
bool environment_value(const char *name, std::string *value) {
  char buffer[graph_text_buffer];
  int32_t length = 0;
  status_t status = host_get_env(name, static_cast<int32_t>(std::strlen(name)), buffer,
                                 graph_text_buffer, &length);
  if (status_failed(status) || length <= 0 || length >= graph_text_buffer) return false;
  value->assign(buffer, static_cast<size_t>(length));
  return true;
}

// The version becomes one directory name in the path, so separators and the names for the current
// and parent directory must not get through.
bool safe_version(std::string_view version) {
  if (version.empty() || version == "." || version == "..") return false;
  for (char c : version)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '-' || c == '_'))
      return false;
  return true;
}

}  // namespace

// Zero sizes, a zero section and an empty locale take defaults. The resolution loses its fraction:
// 149.9 is passed as 149.
std::vector<std::string> print_arguments(const print_request &r) {
  std::vector<std::string> a = {
      "-report",  r.report,
      "-ve",      r.ve,
      "-kpiindex", decimal(r.kpi_index),
      "-outfile", r.outfile,
      "-outtype", r.vector ? "json" : "image",
      "-width",   r.width == 0 ? "640" : decimal(r.width),
      "-height",  r.height == 0 ? "480" : decimal(r.height),
      "-dpi",     decimal(static_cast<int32_t>(r.resolution)),
      "-locale",  r.locale.empty() ? "en_US" : r.locale,
      "-section", r.section == 0 ? "1" : decimal(r.section),
  };
  if (!r.ts_url.empty()) {
    a.push_back("-tsurl");
    a.push_back(r.ts_url);
  }
  return a;
}

status_t print_program(std::string_view version, std::string *program) {
  std::string root;
  std::string directory;
  // With VEKROOT "/opt/VekCoreHome/x" and no version, the directory is
  // "/opt/VEKOrreryPrintService/1.0". A refused version fails at once and does not fall back to
  // the other variable.
  if (environment_value("VEKROOT", &root) && root.find(core_home_marker) != std::string::npos) {
    std::string_view v = version.empty() ? std::string_view(default_print_version) : version;
    if (!safe_version(v)) {
      host_set_message_inserts(1, v.data(), static_cast<int32_t>(v.size()));
      return status_graph_bad_version;
    }
    directory = root.substr(0, root.find(core_home_marker)) + "VEKOrreryPrintService/" +
                std::string(v);
  } else if (!environment_value("NUV_OR_PRINT", &directory)) {
    host_set_message_inserts(1, "NUV_OR_PRINT", 12);
    return status_graph_no_print_service;
  }
  *program = directory + "/" + print_program_name;
  // The path is already stored when its length is checked, so callers must go by the status.
  return check_fits(*program, graph_text_buffer, "The print service's path");
}

}  // namespace vek
