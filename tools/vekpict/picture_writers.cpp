/*
 * Encodes a raster as JPEG, GIF, TIFF or BMP into a stream that the caller has opened and keeps
 * open. JPEG, GIF and BMP have their transparency blended onto white first, while TIFF keeps an
 * alpha channel when the picture is not opaque. Each writer returns false with a reason in error,
 * and bytes may already have been written by then.
 */
#include "tools/vekpict/picture_writers.h"

#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>
#include <unistd.h>

#include <csetjmp>
#include <cstring>
#include <map>

namespace vekpict {

namespace {

/* ---- JPEG --------------------------------------------------------------- */

struct jpeg_failure {
  // Must stay first: jpeg_on_error() gets a pointer to the manager and casts it to the whole
  // struct.
  jpeg_error_mgr manager;
  jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which would end the process. It must not return, so it keeps
// the message and jumps back into jpeg_rows().
void jpeg_on_error(j_common_ptr info) {
  auto *f = reinterpret_cast<jpeg_failure *>(info->err);
  (*info->err->format_message)(info, f->message);
  longjmp(f->back, 1);
}

/* Only plain locals: a longjmp out of libjpeg skips no destructor. */
bool jpeg_rows(std::FILE *out, uint32_t width, uint32_t height, const uint8_t *rgb, int x_dpi,
               int y_dpi, jpeg_failure *f) {
  jpeg_compress_struct c;
  c.err = jpeg_std_error(&f->manager);
  // Set after jpeg_std_error(), which fills the manager with defaults and would overwrite it.
  f->manager.error_exit = jpeg_on_error;
  // The jump target is set before the first libjpeg call that can fail; a failure in any later one
  // resumes here and releases the compressor.
  if (setjmp(f->back)) {
    jpeg_destroy_compress(&c);
    return false;
  }
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, out);
  c.image_width = width;
  c.image_height = height;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set before. Quality and density come after,
  // or the defaults would replace them.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  c.write_JFIF_header = TRUE;
  // The density is written only when both values are given; with X_DPI=300 alone the header keeps
  // libjpeg's default.
  if (x_dpi > 0 && y_dpi > 0) {
    c.density_unit = 1;   /* dots per inch */
    c.X_density = static_cast<UINT16>(x_dpi);
    c.Y_density = static_cast<UINT16>(y_dpi);
  }
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    // Rows are packed without padding: at a width of 10, scanline 2 starts at byte 60. The cast is
    // needed because the API takes non-const rows.
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(c.next_scanline) * width * 3);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return true;
}

/* ---- GIF ---------------------------------------------------------------- */

int gif_write(GifFileType *gif, const GifByteType *data, int length) {
  auto *out = static_cast<std::FILE *>(gif->UserData);
  // giflib compares the returned count with length, so a short write surfaces as an error there.
  return static_cast<int>(std::fwrite(data, 1, static_cast<size_t>(length), out));
}

/* The picture's own palette when it has at most 256 colours. */
bool exact_palette(const std::vector<uint8_t> &rgb, size_t pixels, std::vector<GifColorType> *palette,
                   std::vector<GifByteType> *indices) {
  std::map<uint32_t, GifByteType> seen;
  indices->resize(pixels);
  // Colours are numbered in the order they first appear. The 257th distinct colour gives up with
  // palette and indices partly filled, so the caller must reset both.
  for (size_t i = 0; i < pixels; ++i) {
    // Packs the colour into one integer for lookup: 255, 128, 0 becomes 0xFF8000.
    uint32_t key = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    auto it = seen.find(key);
    if (it == seen.end()) {
      if (seen.size() == 256) return false;
      it = seen.emplace(key, static_cast<GifByteType>(seen.size())).first;
      palette->push_back({rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
    }
    (*indices)[i] = it->second;
  }
  return true;
}

}  // namespace

// Blends each pixel onto white and drops alpha, giving 3 bytes per pixel. Adding 127 rounds the
// division: black at alpha 128 gives (0 + 32385 + 127) / 255 = 127, and at alpha 255 the colour is
// unchanged.
std::vector<uint8_t> over_white(const vg::raster &r) {
  size_t pixels = static_cast<size_t>(r.width) * r.height;
  std::vector<uint8_t> rgb(pixels * 3);
  for (size_t i = 0; i < pixels; ++i) {
    uint32_t a = r.rgba[4 * i + 3];
    for (int k = 0; k < 3; ++k)
      rgb[3 * i + k] = static_cast<uint8_t>((r.rgba[4 * i + k] * a + 255 * (255 - a) + 127) / 255);
  }
  return rgb;
}

bool write_jpeg(const vg::raster &r, std::FILE *out, int x_dpi, int y_dpi, std::string *error) {
  if (r.width > JPEG_MAX_DIMENSION || r.height > JPEG_MAX_DIMENSION) {
    *error = "the picture is too large for JPEG";
    return false;
  }
  std::vector<uint8_t> rgb = over_white(r);
  jpeg_failure f{};
  if (!jpeg_rows(out, r.width, r.height, rgb.data(), x_dpi, y_dpi, &f)) {
    *error = std::string("the JPEG could not be written: ") + f.message;
    return false;
  }
  return true;
}

bool write_gif(const vg::raster &r, std::FILE *out, std::string *error) {
  // GIF stores its dimensions in 16 bits.
  if (r.width > 65535 || r.height > 65535) {
    *error = "the picture is too large for GIF";
    return false;
  }
  size_t pixels = static_cast<size_t>(r.width) * r.height;
  std::vector<uint8_t> rgb = over_white(r);
  std::vector<GifColorType> palette;
  std::vector<GifByteType> indices;
  if (!exact_palette(rgb, pixels, &palette, &indices)) {
    // The quantizer wants each channel in its own buffer, so the packed pixels are taken apart.
    std::vector<GifByteType> red(pixels), green(pixels), blue(pixels);
    for (size_t i = 0; i < pixels; ++i) {
      red[i] = rgb[3 * i];
      green[i] = rgb[3 * i + 1];
      blue[i] = rgb[3 * i + 2];
    }
    int size = 256;
    // Discards what exact_palette() left behind and gives the quantizer room for 256 colours.
    palette.assign(256, GifColorType{0, 0, 0});
    indices.assign(pixels, 0);
    if (GifQuantizeBuffer(r.width, r.height, &size, red.data(), green.data(), blue.data(),
                          indices.data(), palette.data()) != GIF_OK) {
      *error = "the GIF's colours could not be chosen";
      return false;
    }
  }
  /* A colour map has a power of two entries. */
  int bits = 1;
  while ((1 << bits) < static_cast<int>(palette.size())) ++bits;
  // Unused entries are filled with black: 5 colours need 3 bits and get 8 entries, while a single
  // colour still gets 2.
  palette.resize(static_cast<size_t>(1) << bits, GifColorType{0, 0, 0});

  int code = 0;
  GifFileType *gif = EGifOpen(out, gif_write, &code);
  if (gif == nullptr) {
    *error = std::string("the GIF could not be written: ") + GifErrorString(code);
    return false;
  }
  ColorMapObject *map = GifMakeMapObject(static_cast<int>(palette.size()), palette.data());
  // The chain stops at the first failure, so a null map is never passed on and no row follows a
  // failed header.
  bool ok = map != nullptr &&
            EGifPutScreenDesc(gif, static_cast<int>(r.width), static_cast<int>(r.height), bits, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, static_cast<int>(r.width), static_cast<int>(r.height), false, nullptr) == GIF_OK;
  for (uint32_t y = 0; ok && y < r.height; ++y)
    ok = EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * r.width, static_cast<int>(r.width)) == GIF_OK;
  // Read before the close, which frees gif.
  code = gif->Error;
  if (map != nullptr) GifFreeMapObject(map);
  int close_code = 0;
  // The close can fail too, but its code is used only if nothing failed earlier, so the first
  // cause is reported.
  if (EGifCloseFile(gif, &close_code) != GIF_OK && ok) {
    ok = false;
    code = close_code;
  }
  if (!ok) *error = std::string("the GIF could not be written: ") + GifErrorString(code);
  return ok;
}

bool write_tiff(const vg::raster &r, std::FILE *out, std::string *error) {
  std::fflush(out);
  // TIFFClose() closes the descriptor it was given, so libtiff gets a duplicate and the caller's
  // stream stays usable. The flush before it puts buffered bytes in the file ahead of libtiff's
  // own writes.
  int fd = ::dup(fileno(out));
  if (fd < 0) {
    *error = "the TIFF could not be written";
    return false;
  }
  // These handlers are global to the process: from here on libtiff prints nothing, and failures
  // show only in return values.
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  TIFF *tiff = TIFFFdOpen(fd, "picture.tiff", "w");
  if (tiff == nullptr) {
    ::close(fd);
    *error = "the TIFF could not be written";
    return false;
  }
  bool alpha = !r.opaque();
  uint16_t channels = alpha ? 4 : 3;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, r.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, r.height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  if (alpha) {
    // Unassociated alpha says that the colours are not premultiplied; they are stored just as the
    // raster holds them.
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  // The default strip size is worked out from the width, channels and bit depth, so those fields
  // must be set before.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  std::vector<uint8_t> row(static_cast<size_t>(r.width) * channels);
  bool ok = true;
  for (uint32_t y = 0; ok && y < r.height; ++y) {
    const uint8_t *p = r.rgba.data() + static_cast<size_t>(y) * r.width * 4;
    // The source always has 4 bytes per pixel; with 3 channels the alpha byte is left out.
    for (uint32_t x = 0; x < r.width; ++x)
      for (uint16_t k = 0; k < channels; ++k) row[x * channels + k] = p[4 * x + k];
    ok = TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
  }
  // The directory call stands before ok in the expression, so it runs even after a failed row.
  ok = TIFFWriteDirectory(tiff) == 1 && ok;
  TIFFClose(tiff);
  if (!ok) *error = "the TIFF could not be written";
  return ok;
}

bool write_bmp(const vg::raster &r, std::FILE *out, std::string *error) {
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16. The 64-bit
  // arithmetic keeps the size check below from wrapping.
  uint64_t row = (static_cast<uint64_t>(r.width) * 3 + 3) / 4 * 4;
  uint64_t data = row * r.height;
  if (data + 54 > 0x7FFFFFFF) {
    *error = "the picture is too large for BMP";
    return false;
  }
  // BMP fields are little-endian; writing them byte by byte makes the result independent of the
  // host's byte order.
  auto u16 = [](uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  };
  auto u32 = [](uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // Bytes not set below stay zero. The 54 bytes are the 14-byte file header and the 40-byte info
  // header, and the pixels follow at once.
  uint8_t header[54] = {'B', 'M'};
  u32(header + 2, static_cast<uint32_t>(data + 54));
  u32(header + 10, 54);
  u32(header + 14, 40);
  u32(header + 18, r.width);
  u32(header + 22, r.height);   /* positive: rows bottom to top */
  u16(header + 26, 1);
  u16(header + 28, 24);
  u32(header + 34, static_cast<uint32_t>(data));
  std::fwrite(header, 1, sizeof header, out);
  std::vector<uint8_t> rgb = over_white(r);
  // Reused for every row; the loop touches only the first 3 * width bytes, so the padding stays
  // zero.
  std::vector<uint8_t> line(row, 0);
  // Starts at the last row and ends with row 0; the decrement inside the test lets an unsigned
  // counter stop there.
  for (uint32_t y = r.height; y-- > 0;) {
    const uint8_t *p = rgb.data() + static_cast<size_t>(y) * r.width * 3;
    for (uint32_t x = 0; x < r.width; ++x) {
      // BMP stores blue first, so red and blue change places.
      line[3 * x] = p[3 * x + 2];
      line[3 * x + 1] = p[3 * x + 1];
      line[3 * x + 2] = p[3 * x];
    }
    std::fwrite(line.data(), 1, line.size(), out);
  }
  // The stream's error flag stays set once a write fails, so one test here covers the header and
  // all rows.
  if (std::ferror(out)) {
    *error = "the BMP could not be written";
    return false;
  }
  return true;
}

}  // namespace vekpict
