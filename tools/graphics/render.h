/*
 * Drawings (drawing.h) painted with cairo and written as files: PNG in
 * pixels (with the resolution in its pHYs chunk), SVG in pixels, and PDF,
 * PostScript and EPS pages of the drawing's size at the resolution given.
 * A file is written whole or not at all (output_file.h).
 */
#ifndef VEK_TOOLS_GRAPHICS_RENDER_H
#define VEK_TOOLS_GRAPHICS_RENDER_H

#include <cairo.h>

#include <string>
#include <string_view>

#include "tools/graphics/drawing.h"
#include "tools/graphics/raster.h"

namespace vg {

enum class output_format { png, svg, pdf, ps, eps };

/* The format of an output type, without regard to case: PNG, SVG, PDF, PS
 * or EPS.  Other types (EMF, WMF, PCL among them) are refused and *error
 * says so. */
bool output_format_of(std::string_view type, output_format *out, std::string *error);

/* The file extension of a format ("png", "svg", "pdf", "ps", "eps"). */
const char *output_extension(output_format format);

/* Paints the drawing in user units of pixels. */
void paint_drawing(cairo_t *cr, const drawing &d);

/* The drawing painted on an opaque white raster of its size (rounded up). */
bool drawing_raster(const drawing &d, raster *out, std::string *error);

/* Writes the drawing to path in the format; dpi (above 0, at most 10000)
 * is the PNG's recorded resolution and the page scale of PDF, PostScript
 * and EPS (a pixel is 72/dpi points). */
bool write_drawing(const drawing &d, output_format format, const std::string &path, double dpi,
                   std::string *error);

/* Reads the description at json_path (drawing.h) and writes it to out_path
 * in the format of output_type, as write_drawing does.  A description
 * that cannot be read, is too large, malformed or out of range, or an
 * output type that cannot be drawn, fails before anything is written. */
bool draw_description_file(const std::string &json_path, std::string_view output_type,
                           const std::string &out_path, double dpi, std::string *error);

/* A raster placed on one PDF, PostScript or EPS page at dpi (a pixel is
 * 72/dpi points), written to path. */
bool write_raster_page(const raster &r, output_format format, const std::string &path, double dpi,
                       std::string *error);

}  // namespace vg

#endif
