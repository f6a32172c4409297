/*
 * The print service's command line: options in pairs, each option's value
 * the next argument whatever it looks like.
 *
 *   -report FILE -ve bar|line|pie -outfile PATH -outtype image|json
 *   [-kpiindex N] [-width PX] [-height PX] [-dpi N] [-locale NAME]
 *   [-section N] [-tsurl URL]
 */
#ifndef VEK_TOOLS_TARNPRINT_OPTIONS_H
#define VEK_TOOLS_TARNPRINT_OPTIONS_H

#include <string>
#include <vector>

namespace tarnprint {

inline constexpr int max_side = 16384;
inline constexpr int max_dpi = 2400;

struct options {
  bool help = false;
  std::string report;
  std::string ve;
  std::string outfile;    /* without its extension */
  bool json = false;      /* -outtype json; else image */
  int kpi_index = 1;      /* from 1 */
  int width = 640;
  int height = 480;
  int dpi = 96;
  std::string locale = "en_US";
  int section = 1;
  std::string ts_url;
};

/* False and *error when the arguments (after the program's name) are not
 * a command line of the print service. */
bool parse_options(const std::vector<std::string> &arguments, options *out, std::string *error);

extern const char usage_text[];

}  // namespace tarnprint

#endif
