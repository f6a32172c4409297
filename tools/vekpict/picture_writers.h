/*
 * Rasters written as JPEG (JFIF, libjpeg-turbo), GIF (giflib; the
 * picture's own colours when there are at most 256, else a quantised
 * palette), TIFF (libtiff, LZW) and BMP (24-bit).  Formats without an
 * alpha channel get the picture over white.
 */
#ifndef VEK_TOOLS_VEKPICT_PICTURE_WRITERS_H
#define VEK_TOOLS_VEKPICT_PICTURE_WRITERS_H

#include <cstdio>
#include <string>
#include <vector>

#include "tools/graphics/raster.h"

namespace vekpict {

bool write_jpeg(const vg::raster &r, std::FILE *out, int x_dpi, int y_dpi, std::string *error);
bool write_gif(const vg::raster &r, std::FILE *out, std::string *error);
bool write_tiff(const vg::raster &r, std::FILE *out, std::string *error);
bool write_bmp(const vg::raster &r, std::FILE *out, std::string *error);

/* RGB bytes of the raster over white. */
std::vector<uint8_t> over_white(const vg::raster &r);

}  // namespace vekpict

#endif
