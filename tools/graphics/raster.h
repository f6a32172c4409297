/*
 * Rasters (8-bit RGBA, straight alpha, rows top to bottom) and their PNG
 * form through libpng.  The reader refuses images over its limits before
 * it allocates their rows; the writer records the resolution in a pHYs
 * chunk when one is given.
 */
#ifndef VEK_TOOLS_GRAPHICS_RASTER_H
#define VEK_TOOLS_GRAPHICS_RASTER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vg {

struct raster {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;   /* width * height * 4 bytes */
  bool opaque() const;
};

inline constexpr uint32_t max_raster_side = 32767;
inline constexpr uint64_t max_raster_pixels = 64ull * 1024 * 1024;
/* The most a PNG's ancillary chunks may take in memory. */
inline constexpr uint32_t max_png_chunk_bytes = 8u * 1024 * 1024;

/* Writes the raster as a PNG (RGB when it is opaque, else RGBA); dpi > 0
 * adds a pHYs chunk of that resolution. */
bool write_png(const raster &r, std::FILE *out, double dpi, std::string *error);

/* Reads a PNG of any colour type and depth into 8-bit RGBA. */
bool read_png(std::FILE *in, raster *out, std::string *error);

/* Pixels per metre of a resolution in dots per inch, rounded. */
uint32_t pixels_per_metre(double dpi);

}  // namespace vg

#endif
