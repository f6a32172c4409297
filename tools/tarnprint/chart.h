/*
 * Charts of one series of a report as drawings (tools/graphics/drawing.h):
 * bars, a line with its points marked, or a pie of the positive values
 * with a legend.  Sizes are pixels; text sizes and line widths follow the
 * resolution (a point is dpi/72 pixels).
 */
#ifndef VEK_TOOLS_TARNPRINT_CHART_H
#define VEK_TOOLS_TARNPRINT_CHART_H

#include <string>
#include <string_view>

#include "tools/graphics/drawing.h"
#include "tools/tarnprint/report.h"

namespace tarnprint {

enum class chart_kind { bar, line, pie };

/* "bar", "line" or "pie" (the VE text, lower case). */
bool chart_kind_of(std::string_view ve, chart_kind *out);

/* The chart of series index (from 0) of the report; false and *error when
 * it cannot be drawn (a pie without a positive value). */
bool chart_drawing(const report &r, size_t index, chart_kind kind, int width, int height,
                   double dpi, vg::drawing *out, std::string *error);

}  // namespace tarnprint

#endif
