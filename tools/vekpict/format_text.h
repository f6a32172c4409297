/*
 * The format text of a conversion: "FORMAT=" and a name, then blank-
 * separated options NAME=VALUE.  Which options a format takes is fixed:
 * JFIF and PNG take X_DPI and Y_DPI, PDF takes DPI, PS and EPS take
 * COMPRESS=RLE and DPI; GIF, TIFF and BMP take none.  Resolutions are
 * whole numbers from 1 to 10000.
 */
#ifndef VEK_TOOLS_VEKPICT_FORMAT_TEXT_H
#define VEK_TOOLS_VEKPICT_FORMAT_TEXT_H

#include <string>
#include <string_view>

namespace vekpict {

enum class picture_format { jfif, png, gif, tiff, bmp, pdf, ps, eps };

struct format_request {
  picture_format format = picture_format::png;
  int x_dpi = 0, y_dpi = 0;   /* 0: not given */
  int dpi = 0;
};

bool parse_format_text(std::string_view text, format_request *out, std::string *error);

}  // namespace vekpict

#endif
