/*
 * The report the print service draws, read from JSON:
 *
 *   {"title": "Sales", "categories": ["Q1", "Q2"],
 *    "series": [{"name": "North", "values": [12, 15.5]}]}
 *
 * Every series has one finite value per category.  A report file of more
 * than max_report_bytes, or with more than max_categories categories or
 * max_series series, or more than max_values JSON values, is refused.
 */
#ifndef VEK_TOOLS_TARNPRINT_REPORT_H
#define VEK_TOOLS_TARNPRINT_REPORT_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnprint {

inline constexpr size_t max_report_bytes = 16 * 1024 * 1024;
inline constexpr size_t max_categories = 10000;
inline constexpr size_t max_series = 1000;
inline constexpr size_t max_values = 1000000;   /* JSON values of the whole report */

struct series {
  std::string name;
  std::vector<double> values;
};

struct report {
  std::string title;
  std::vector<std::string> categories;
  std::vector<tarnprint::series> series;
};

/* False and *error when the text is not such a report. */
bool parse_report(std::string_view json, report *out, std::string *error);

}  // namespace tarnprint

#endif
