/*
 * Converts between RGBA rasters in memory and PNG files. write_png and read_png own the vectors
 * and check the sizes, while the helpers that call libpng stay free of destructors. Errors travel
 * by longjmp to the setjmp of the running helper, which returns false, and the text left in
 * png_failure becomes the caller's message.
 */
#include "tools/graphics/raster.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>

namespace vg {

namespace {

/* libpng reports errors through these; the message is kept for the
 * caller, and control returns to the setjmp of the call. */
struct png_failure {
  // Stays empty when libpng reported nothing, and the callers then put in a general text.
  char message[256];
};

// libpng requires that an error handler does not return, hence the jump. A longer message is cut
// to fit.
void on_error(png_structp png, png_const_charp message) {
  auto *f = static_cast<png_failure *>(png_get_error_ptr(png));
  std::snprintf(f->message, sizeof f->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

/* The libpng parts run in functions that hold only plain locals, so that
 * a longjmp out of libpng skips no destructor. */
bool write_rows(std::FILE *out, uint32_t width, uint32_t height, bool alpha, uint8_t *const *rows,
                uint32_t ppm, png_failure *failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, on_error, on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // png and info are set before the setjmp and not changed until the final destroy, so they still
  // hold their values after a jump back here.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (ppm > 0) png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // The rows have four bytes a pixel even for RGB output; the filler makes libpng skip the last
  // one.
  if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);   /* drop the 4th byte */
  png_write_image(png, const_cast<png_bytepp>(rows));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Kept by read_png across both reading steps, so that it can destroy the structs in one place.
struct png_reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
};

bool read_header(std::FILE *in, png_reader *r, uint32_t *width, uint32_t *height,
                 png_failure *failure) {
  // Each helper sets its own jump target, because a jump into a function that has already returned
  // is undefined.
  if (setjmp(png_jmpbuf(r->png))) return false;
  png_init_io(r->png, in);
  png_set_user_limits(r->png, max_raster_side, max_raster_side);
  png_set_chunk_cache_max(r->png, 1000);
  png_set_chunk_malloc_max(r->png, max_png_chunk_bytes);
  png_read_info(r->png, r->info);
  *width = png_get_image_width(r->png, r->info);
  *height = png_get_image_height(r->png, r->info);
  // These transforms bring the colour types to four bytes a pixel: palettes and low depths are
  // expanded, 16 bits cut to 8, grey spread to RGB, and opaque alpha added where there is none.
  png_set_expand(r->png);
  png_set_strip_16(r->png);
  png_set_gray_to_rgb(r->png);
  png_set_add_alpha(r->png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(r->png);
  png_read_update_info(r->png, r->info);
  // read_png allocates rows of width * 4 bytes, so any other row size must stop here before libpng
  // writes into them.
  if (png_get_rowbytes(r->png, r->info) != static_cast<size_t>(*width) * 4) {
    std::snprintf(failure->message, sizeof failure->message, "unexpected row size");
    return false;
  }
  return true;
}

bool read_rows(png_reader *r, uint8_t **rows) {
  if (setjmp(png_jmpbuf(r->png))) return false;
  png_read_image(r->png, rows);
  png_read_end(r->png, nullptr);
  return true;
}

}  // namespace

bool raster::opaque() const {
  for (size_t i = 3; i < rgba.size(); i += 4)
    if (rgba[i] != 0xFF) return false;
  return true;
}

uint32_t pixels_per_metre(double dpi) {
  // Written as a negation so that a NaN is caught too. The result 0 means that no pHYs chunk is
  // written.
  if (!(dpi > 0) || !std::isfinite(dpi)) return 0;
  // 96 dpi gives 3779.5 and so 3780; 300 dpi gives 11811.
  double ppm = std::floor(dpi / 0.0254 + 0.5);
  return ppm > 4e9 ? 0 : static_cast<uint32_t>(ppm);
}

bool write_png(const raster &r, std::FILE *out, double dpi, std::string *error) {
  // The row pointers below are computed from width and height, so the buffer must have just that
  // size.
  if (r.width == 0 || r.height == 0 || r.rgba.size() != static_cast<size_t>(r.width) * r.height * 4) {
    *error = "the picture has no pixels";
    return false;
  }
  std::vector<uint8_t *> rows(r.height);
  for (uint32_t y = 0; y < r.height; ++y)
    rows[y] = const_cast<uint8_t *>(r.rgba.data()) + static_cast<size_t>(y) * r.width * 4;
  png_failure failure{};
  if (!write_rows(out, r.width, r.height, !r.opaque(), rows.data(), pixels_per_metre(dpi),
                  &failure)) {
    *error = std::string("the PNG could not be written: ") +
             (failure.message[0] ? failure.message : "out of memory");
    return false;
  }
  return true;
}

bool read_png(std::FILE *in, raster *out, std::string *error) {
  png_failure failure{};
  png_reader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
  if (r.png != nullptr) r.info = png_create_info_struct(r.png);
  if (r.png == nullptr || r.info == nullptr) {
    png_destroy_read_struct(&r.png, &r.info, nullptr);
    *error = "out of memory";
    return false;
  }
  uint32_t width = 0, height = 0;
  bool ok = read_header(in, &r, &width, &height, &failure);
  // The side limit alone would let through over a thousand million pixels. This one, 8192 * 8192,
  // keeps the buffer at 256 MiB or less.
  if (ok && static_cast<uint64_t>(width) * height > max_raster_pixels) {
    std::snprintf(failure.message, sizeof failure.message, "the picture has too many pixels");
    ok = false;
  }
  raster result;
  std::vector<uint8_t *> rows;
  if (ok) {
    result.width = width;
    result.height = height;
    result.rgba.resize(static_cast<size_t>(width) * height * 4);
    rows.resize(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = result.rgba.data() + static_cast<size_t>(y) * width * 4;
    ok = read_rows(&r, rows.data());
  }
  // Reached after success and failure alike, once libpng is no longer using the rows.
  png_destroy_read_struct(&r.png, &r.info, nullptr);
  if (!ok) {
    *error = std::string("not a PNG that can be read: ") +
             (failure.message[0] ? failure.message : "unknown error");
    return false;
  }
  *out = std::move(result);
  return true;
}

}  // namespace vg
