/*
 * The print service's program path and command line.
 */
#ifndef VEK_GRAPH_PRINT_COMMAND_H
#define VEK_GRAPH_PRINT_COMMAND_H

#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"

namespace vek {

inline constexpr char print_program_name[] = "TarnPrint.exe";
inline constexpr char default_print_version[] = "1.0";

/* What the command line says. */
struct print_request {
  std::string report;
  std::string ve;             /* lower case */
  int32_t kpi_index = 0;
  std::string outfile;        /* without its extension */
  bool vector = false;
  int32_t width = 0, height = 0;
  double resolution = 96;
  std::string locale;
  int32_t section = 0;
  std::string ts_url;
};

/* The arguments after the program, in order. */
std::vector<std::string> print_arguments(const print_request &request);

/* The program: under VEKROOT's part before "VekCoreHome" when it holds
 * that, else under NUV_OR_PRINT.  A version other than letters, digits,
 * ".", "-" and "_" (or "." or ".."), and a NUV_OR_PRINT that is not set,
 * empty or too long, fail. */
status_t print_program(std::string_view version, std::string *program);

}  // namespace vek

#endif
