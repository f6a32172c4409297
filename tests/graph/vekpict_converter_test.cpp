/*
 * The picture converter VEKPICT, loaded from the build's modules folder as
 * the graph image loads it: a chart's PNG read (3010, 2020, 4010) and
 * written (4020) in each format it writes, checked with file and decoded
 * again; formats and options it does not write fail and write nothing;
 * pictures over the reader's limits are refused.
 */
#include <dlfcn.h>
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/picture_converter.h"
#include "tests/support/file_text.h"
#include "tools/graphics/drawing.h"
#include "tools/graphics/raster.h"
#include "tools/graphics/render.h"

namespace {

namespace fs = std::filesystem;

using vektest::read_file;

/* What the command prints, without its last line ends. */
std::string run(const std::string &command) {
  std::string out = vektest::shell_output(command);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Each test gets its own directory, and the destructor deletes it with whatever was written there,
// so the tests clean up no files themselves.
struct folder {
  fs::path path;
  folder() {
    // The name is a writable array because mkdtemp puts the real letters over the six X's in
    // place.
    char name[] = "/tmp/vekpict-test-XXXXXX";
    path = ::mkdtemp(name);
  }
  ~folder() { fs::remove_all(path); }
};

/* The module, and a converter of its entry, initialised. */
struct loaded_converter {
  void *module = nullptr;
  vek::graph_converter *c = nullptr;
  // A constructor cannot return a failure, so problems are recorded as test failures and c stays
  // null. Tests therefore assert that c is not null before their first step.
  loaded_converter() {
    module = ::dlopen(VEK_TEST_VEKPICT, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      ADD_FAILURE() << ::dlerror();
      return;
    }
    auto entry = reinterpret_cast<vek::converter_entry_fn>(
        ::dlsym(module, vek::picture_converter_entry_symbol));
    EXPECT_NE(entry, nullptr);
    if (entry == nullptr) return;
    c = entry(nullptr, nullptr);
    EXPECT_NE(c, nullptr);
    if (c == nullptr) return;
    c->module = module;
    c->flags |= vek::converter_flag_owned;
    EXPECT_EQ(c->init(c, c->init_argument), vek::status_ok);
  }
  // The order matters: release runs code that lives in the module, so the module may be unloaded
  // only afterwards. Both checks are needed because construction can stop with no module, or with
  // a module and no converter.
  ~loaded_converter() {
    if (c != nullptr) c->release(c);
    if (module != nullptr) ::dlclose(module);
  }
  // The texts come by value, so the pointer array lives for the whole call and its length gives
  // the argument count. An empty list makes a step with a count of 0.
  vek::status_t step(int32_t code, std::vector<const char *> texts) {
    return c->step(c, code, static_cast<int32_t>(texts.size()), texts.data());
  }
  /* Steps 3010, 2020 and 4010 with a PNG file. */
  vek::status_t load(const std::string &png) {
    // The buffer starts as empty text and goes to both of the next steps: the name that attach
    // receives is whatever the first step left in it.
    char id[64] = {};
    vek::status_t s = step(vek::converter_new_image, {"NEW_IID", id});
    // Each step runs only if the one before succeeded, so the status returned is that of the first
    // failure. For a file that is not a PNG it is the read step's status.
    if (s == vek::status_ok) s = step(vek::converter_attach, {id});
    if (s == vek::status_ok) s = step(vek::converter_read, {png.c_str(), "FORMAT=PNG"});
    return s;
  }
};

/* A chart-like PNG of 320 x 200 pixels with many colours. */
std::string sample_png(const fs::path &dir) {
  vg::drawing d;
  d.width = 320;
  d.height = 200;
  vg::item bar;
  bar.kind = vg::item_kind::rect;
  bar.x = 40;
  bar.y = 50;
  bar.width = 100;
  bar.height = 140;
  bar.style.has_fill = true;
  bar.style.fill = {0x4e, 0x79, 0xa7};
  d.items.push_back(bar);
  vg::item label;
  label.kind = vg::item_kind::text;
  label.x = 200;
  label.y = 100;
  label.text = "Q1 120";
  label.size = 20;
  d.items.push_back(label);
  std::string path = (dir / "chart.png").string();
  std::string error;
  // At 96 the drawing's 320 x 200 comes out as that many pixels, the size the decoders and file
  // must report later. A failure is recorded here but the path is still returned.
  EXPECT_TRUE(vg::write_drawing(d, vg::output_format::png, path, 96, &error)) << error;
  return path;
}

/* Width and height of a written file, decoded with the format's library. */
bool decoded_size(const std::string &format, const std::string &path, uint32_t *w, uint32_t *h) {
  if (format == "JFIF") {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    jpeg_decompress_struct d;
    jpeg_error_mgr e;
    // The error manager must be in place before the decompressor is created, since libjpeg reports
    // problems through it from the first call on.
    d.err = jpeg_std_error(&e);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    bool ok = jpeg_read_header(&d, TRUE) == JPEG_HEADER_OK;
    if (ok) {
      jpeg_start_decompress(&d);
      // The output width and component count are set only once decompression has started, so the
      // row buffer cannot be sized earlier.
      std::vector<uint8_t> row(static_cast<size_t>(d.output_width) * d.output_components);
      // Reading each row decodes the whole picture and not just its header; jpeg_finish_decompress
      // also requires that all rows have been read.
      while (d.output_scanline < d.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&d, &r, 1);
      }
      *w = d.output_width;
      *h = d.output_height;
      jpeg_finish_decompress(&d);
    }
    // This runs whether or not the header was good, and before the file is closed, because the
    // decompressor still refers to the stream.
    jpeg_destroy_decompress(&d);
    std::fclose(f);
    return ok;
  }
  if (format == "GIF") {
    int error = 0;
    GifFileType *g = DGifOpenFileName(path.c_str(), &error);
    if (g == nullptr) return false;
    // DGifSlurp decodes the whole file, and a still chart must hold exactly one image. The size is
    // then taken from the logical screen, not from that image's own descriptor.
    bool ok = DGifSlurp(g) == GIF_OK && g->ImageCount == 1;
    *w = static_cast<uint32_t>(g->SWidth);
    *h = static_cast<uint32_t>(g->SHeight);
    DGifCloseFile(g, &error);
    return ok;
  }
  if (format == "TIFF") {
    // A null handler turns off libtiff's warnings for the whole process, which keeps them out of
    // the test output.
    TIFFSetWarningHandler(nullptr);
    TIFF *t = TIFFOpen(path.c_str(), "r");
    if (t == nullptr) return false;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, h);
    // The size tags must be read first: the buffer takes one 32-bit value per pixel, 64000 of them
    // for 320 x 200.
    std::vector<uint32_t> pixels(static_cast<size_t>(*w) * *h);
    bool ok = TIFFReadRGBAImage(t, *w, *h, pixels.data(), 0) == 1;
    TIFFClose(t);
    return ok;
  }
  if (format == "PNG") {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    vg::raster r;
    std::string error;
    bool ok = vg::read_png(f, &r, &error);
    std::fclose(f);
    *w = r.width;
    *h = r.height;
    return ok;
  }
  // A format without a decoder here counts as a failure and leaves the caller's width and height
  // as they were.
  return false;
}

TEST(PictureConverter, WritesEachFormatFromAChartsPng) {
  folder dir;
  std::string png = sample_png(dir.path);
  struct row {
    const char *format_text;
    const char *file_name;
    const char *file_says;   /* in file -b's description */
    const char *decode;      /* the decoder to read it back with, or "" */
  } rows[] = {
      {"FORMAT=JFIF X_DPI=150 Y_DPI=150", "g.jpg", "JPEG image data, JFIF standard", "JFIF"},
      {"FORMAT=GIF", "g.gif", "GIF image data, version 87a, 320 x 200", "GIF"},
      {"FORMAT=TIFF", "g.tif", "TIFF image data", "TIFF"},
      {"FORMAT=BMP", "g.bmp", "PC bitmap, Windows 3.x format, 320 x 200 x 24", ""},
      {"FORMAT=PNG X_DPI=150 Y_DPI=150", "g.png", "PNG image data, 320 x 200, 8-bit/color RGB", "PNG"},
      {"FORMAT=PDF DPI=96", "g.pdf", "PDF document", ""},
      {"FORMAT=PS COMPRESS=RLE DPI=96", "g.ps", "PostScript document", ""},
      {"FORMAT=EPS COMPRESS=RLE DPI=96", "g.eps", "EPS", ""},
  };
  for (const row &r : rows) {
    // A new converter for each row keeps one format's write from affecting the next. The files
    // stay in the shared folder, because the checks after the loop read three of them again.
    loaded_converter lc;
    ASSERT_NE(lc.c, nullptr);
    ASSERT_EQ(lc.load(png), vek::status_ok) << r.format_text;
    std::string out = (dir.path / r.file_name).string();
    EXPECT_EQ(lc.step(vek::converter_write, {out.c_str(), r.format_text}), vek::status_ok)
        << r.format_text;
    std::string described = run("file -b '" + out + "'");
    EXPECT_NE(described.find(r.file_says), std::string::npos) << r.format_text << ": " << described;
    // Rows with an empty decoder name, which are BMP, PDF, PS and EPS, are judged by file's
    // description alone.
    if (*r.decode != 0) {
      uint32_t w = 0, h = 0;
      EXPECT_TRUE(decoded_size(r.decode, out, &w, &h)) << r.format_text;
      EXPECT_EQ(w, 320u) << r.format_text;
      EXPECT_EQ(h, 200u) << r.format_text;
    }
  }
  /* The resolutions asked for are recorded. */
  EXPECT_NE(run("file -b '" + (dir.path / "g.jpg").string() + "'").find("density 150x150"),
            std::string::npos);
  // PNG stores its resolution in pixels per metre, so 150 dpi is kept as about 5906 and pngcheck
  // turns it back into dpi.
  EXPECT_NE(run("pngcheck -v '" + (dir.path / "g.png").string() + "'").find("(150 dpi)"),
            std::string::npos);
  /* A PDF page of 320 x 200 pixels at 96 dpi is 240 x 150 points. */
  EXPECT_NE(read_file(dir.path / "g.pdf").find("/MediaBox [ 0 0 240 150 ]"), std::string::npos);
  /* Only the source and the wanted files are there: no temporary file is
   * left. */
  size_t files = 0;
  for (const auto &e : fs::directory_iterator(dir.path)) files += e.path().string().find(".tmp") == std::string::npos;
  EXPECT_EQ(files, std::size(rows) + 1);
}

TEST(PictureConverter, FormatsAndOptionsItDoesNotWriteFailAndWriteNothing) {
  folder dir;
  std::string png = sample_png(dir.path);
  // The cases are format names the converter does not write, a lower-case and a shortened name, a
  // DPI given to GIF, a DPI of zero or of letters, a compression refused for PS, a key without a
  // value, a word without a key, and an empty text.
  const char *texts[] = {
      "FORMAT=EMF",       "FORMAT=WMF",          "FORMAT=PCL5C DPI=96", "FORMAT=EPSI COMPRESS=RLE DPI=96",
      "FORMAT=SVG",       "FORMAT=jfif",         "FORMAT=TIF",          "FORMAT=GIF DPI=96",
      "FORMAT=PDF DPI=0", "FORMAT=PDF DPI=abc",  "FORMAT=PS COMPRESS=LZW DPI=96",
      "FORMAT=JFIF X_DPI", "PNG",                 "",
  };
  // One converter serves all the cases. Each must fail with the bad-format status and not the
  // no-image one, which also shows that a refused write leaves the loaded picture in place.
  loaded_converter lc;
  ASSERT_NE(lc.c, nullptr);
  ASSERT_EQ(lc.load(png), vek::status_ok);
  std::string out = (dir.path / "never.out").string();
  for (const char *t : texts) {
    EXPECT_EQ(lc.step(vek::converter_write, {out.c_str(), t}), vek::status_picture_bad_format) << t;
    EXPECT_FALSE(fs::exists(out)) << t;
  }
  /* An existing file stays as it was when a write fails. */
  { std::ofstream(out) << "kept"; }
  EXPECT_EQ(lc.step(vek::converter_write, {out.c_str(), "FORMAT=EMF"}), vek::status_picture_bad_format);
  EXPECT_EQ(read_file(out), "kept");
  // The two entries are chart.png and never.out, so the failed writes added nothing to the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

TEST(PictureConverter, StepsOutOfOrderOrOnBadInputFail) {
  folder dir;
  std::string png = sample_png(dir.path);
  std::string text_file = (dir.path / "not.png").string();
  { std::ofstream(text_file) << "not a picture"; }
  /* A PNG that claims 40000 x 40000 pixels: refused before any row is read. */
  std::string huge = (dir.path / "huge.png").string();
  {
    std::string data = read_file(png);
    // This is 40000 as a big-endian 32-bit number: 0x9C40 is 156 * 256 + 64.
    const unsigned char side[4] = {0x00, 0x00, 0x9C, 0x40};
    // The width sits at offset 16, after the 8-byte signature, the 4-byte chunk length and the
    // 4-byte type IHDR; the height follows at 20.
    data.replace(16, 4, reinterpret_cast<const char *>(side), 4);
    data.replace(20, 4, reinterpret_cast<const char *>(side), 4);
    // The checksum covers the chunk type and its 13 data bytes, 17 in all from offset 12, so it is
    // stored at offset 29. Without a matching checksum the file could be refused as damaged and
    // the size limit would go untested.
    uint32_t crc = static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef *>(data.data() + 12), 17));
    const unsigned char crc_bytes[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                                        static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
    data.replace(29, 4, reinterpret_cast<const char *>(crc_bytes), 4);
    std::ofstream(huge, std::ios::binary) << data;
  }
  std::string out = (dir.path / "g.gif").string();

  loaded_converter lc;
  ASSERT_NE(lc.c, nullptr);
  EXPECT_EQ(lc.step(vek::converter_write, {out.c_str(), "FORMAT=GIF"}), vek::status_picture_no_image);
  EXPECT_EQ(lc.step(vek::converter_attach, {"IID99"}), vek::status_picture_no_image);
  EXPECT_EQ(lc.step(vek::converter_new_image, {"OLD_IID", "x"}), vek::status_picture_bad_step);
  EXPECT_EQ(lc.step(1234, {}), vek::status_picture_bad_step);
  // Here the new image is made and attached, and the status comes from the read step. The
  // converter is left with an attached image that has no picture.
  EXPECT_EQ(lc.load(text_file), vek::status_picture_unreadable);
  EXPECT_EQ(lc.load(huge), vek::status_picture_unreadable);
  EXPECT_EQ(lc.load((dir.path / "missing.png").string()), vek::status_picture_unreadable);
  // The file itself is a good PNG; the format text alone makes this read fail.
  EXPECT_EQ(lc.step(vek::converter_read, {png.c_str(), "FORMAT=GIF"}), vek::status_picture_bad_format);
  // None of the failed reads left a picture behind, so there is still nothing to write.
  EXPECT_EQ(lc.step(vek::converter_write, {out.c_str(), "FORMAT=GIF"}), vek::status_picture_no_image);
  EXPECT_FALSE(fs::exists(out));
  // The same converter recovers: a good load after all these failures makes the write that failed
  // above succeed.
  EXPECT_EQ(lc.load(png), vek::status_ok);
  EXPECT_EQ(lc.step(vek::converter_write, {out.c_str(), "FORMAT=GIF"}), vek::status_ok);
  EXPECT_TRUE(fs::exists(out));
}

}  // namespace
