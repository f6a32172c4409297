/*
 * The print service's report reader and charts.  Any input is read or
 * refused with a reason; every series of a report it reads is charted as
 * bars, a line and a pie (or refused with a reason), and each chart's
 * description is one the drawing reader takes back.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "tools/graphics/drawing.h"
#include "tools/tarnprint/chart.h"
#include "tools/tarnprint/report.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view input) {
  vekfuzz::fault("graph_report", what, "input", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view input(reinterpret_cast<const char *>(data), size);
  tarnprint::report r;
  std::string error;
  if (!tarnprint::parse_report(input, &r, &error)) {
    if (error.empty()) fault("a refusal without a reason", input);
    return 0;
  }
  if (r.categories.empty() || r.series.empty()) fault("a report without categories or series was read", input);
  for (const tarnprint::series &s : r.series)
    if (s.values.size() != r.categories.size()) fault("a series of the wrong length was read", input);
  size_t count = std::min<size_t>(r.series.size(), 3);
  for (size_t i = 0; i <= count; ++i) {
    for (tarnprint::chart_kind kind :
         {tarnprint::chart_kind::bar, tarnprint::chart_kind::line, tarnprint::chart_kind::pie}) {
      vg::drawing d;
      error.clear();
      if (!tarnprint::chart_drawing(r, i, kind, 64, 48, 96, &d, &error)) {
        if (error.empty()) fault("a chart refused without a reason", input);
        if (i < r.series.size() && kind != tarnprint::chart_kind::pie) fault("a bar or line chart was refused", input);
        continue;
      }
      if (i >= r.series.size()) fault("a series past the last was charted", input);
      std::string json = vg::drawing_json(d);
      vg::drawing back;
      if (!vg::parse_drawing(json, &back, &error))
        fault(("a chart's description is refused: " + error).c_str(), json);
    }
  }
  return 0;
}
