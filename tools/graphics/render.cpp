/*
 * Draws drawings and rasters through cairo into PNG, SVG, PDF, PS or EPS files. paint_drawing is
 * the shared painter: drawing_raster runs it on an image surface for PNG, and write_vector runs it
 * on a stream surface for the other formats. The write functions send their output through
 * output_file, so a failure before commit leaves the wanted path untouched. Sizes in pixels become
 * points by the factor 72 / dpi, except in SVG, which keeps pixels.
 */
#include "tools/graphics/render.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "tools/graphics/output_file.h"

namespace vg {

namespace {

constexpr const char *font_family = "DejaVu Sans";

void set_color(cairo_t *cr, color c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Uses up the current path. The fill comes first, so the stroke lies over its edge, and a line
// width of 0 draws no stroke.
void fill_and_stroke(cairo_t *cr, const paint &p) {
  if (p.has_fill) {
    set_color(cr, p.fill);
    // A plain cairo_fill clears the path, which would leave nothing to stroke.
    if (p.has_stroke && p.line_width > 0)
      cairo_fill_preserve(cr);
    else
      cairo_fill(cr);
  }
  if (p.has_stroke && p.line_width > 0) {
    set_color(cr, p.stroke);
    cairo_set_line_width(cr, p.line_width);
    cairo_stroke(cr);
  }
  // Drops a path that was neither filled nor stroked, or it would become part of the next item.
  cairo_new_path(cr);
}

void paint_text(cairo_t *cr, const item &it) {
  cairo_select_font_face(cr, font_family, CAIRO_FONT_SLANT_NORMAL,
                         it.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, it.size);
  double x = it.x;
  // Text is drawn from its left end, so other alignments move x back by the advance. With an
  // advance of 40 and x at 320, middle starts at 300 and end at 280.
  if (it.align != text_align::start) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, it.text.c_str(), &extents);
    x -= it.align == text_align::middle ? extents.x_advance / 2 : extents.x_advance;
  }
  set_color(cr, it.text_color);
  cairo_move_to(cr, x, it.y);
  cairo_show_text(cr, it.text.c_str());
  // cairo_show_text leaves a current point behind the text; this clears it.
  cairo_new_path(cr);
}

/* A cairo stream that writes to a file; a failed write fails the surface. */
cairo_status_t write_to_file(void *closure, const unsigned char *data, unsigned int length) {
  // With an element size of 1 the result counts bytes, so a short write shows as a difference.
  return std::fwrite(data, 1, length, static_cast<std::FILE *>(closure)) == length
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

bool good_dpi(double dpi, std::string *error) {
  // Callers divide by the resolution, so zero must not get through; NaN and infinity fail the
  // first test.
  if (std::isfinite(dpi) && dpi > 0 && dpi <= 10000) return true;
  *error = "the resolution is not above 0 and at most 10000";
  return false;
}

using page_painter = std::function<void(cairo_t *)>;

/* A vector surface of width x height points over out, painted, finished. */
bool write_vector(output_format format, std::FILE *out, double width, double height,
                  const page_painter &paint_page, std::string *error) {
  cairo_surface_t *surface = nullptr;
  switch (format) {
    case output_format::svg:
      surface = cairo_svg_surface_create_for_stream(write_to_file, out, width, height);
      cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
      break;
    case output_format::pdf:
      surface = cairo_pdf_surface_create_for_stream(write_to_file, out, width, height);
      break;
    case output_format::ps:
    case output_format::eps:
      surface = cairo_ps_surface_create_for_stream(write_to_file, out, width, height);
      // Has to be set before anything is drawn on the page.
      if (format == output_format::eps) cairo_ps_surface_set_eps(surface, 1);
      break;
    // Callers handle or refuse PNG before they get here; this return comes before a surface
    // exists, so there is nothing to release.
    case output_format::png:
      *error = "PNG is not a vector format";
      return false;
  }
  // A surface that could not be made needs no test here: the context starts in an error state,
  // drawing on it does nothing, and the status read below reports it.
  cairo_t *cr = cairo_create(surface);
  paint_page(cr);
  cairo_show_page(cr);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  // Finishing sends the remaining output through write_to_file, so out must still be open. A write
  // that fails here shows only in the surface status, which is why that is read afterwards.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = std::string("the drawing could not be written: ") + cairo_status_to_string(status);
    return false;
  }
  return true;
}

/* Straight-alpha RGBA from cairo's premultiplied native-endian ARGB32. */
void unpremultiply(cairo_surface_t *surface, raster *out) {
  // out must already have its width, height and a buffer of matching size.
  const unsigned char *data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (uint32_t y = 0; y < out->height; ++y) {
    // The stride is in bytes and is cairo's choice, so rows are found by it and not by the width.
    const uint32_t *row = reinterpret_cast<const uint32_t *>(data + static_cast<size_t>(y) * stride);
    uint8_t *o = out->rgba.data() + static_cast<size_t>(y) * out->width * 4;
    for (uint32_t x = 0; x < out->width; ++x, o += 4) {
      uint32_t p = row[x];
      uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // Opaque pixels need no change, and alpha 0 would divide by zero; its premultiplied colours
      // are 0 already.
      if (a != 0 && a != 255) {
        // Adding a / 2 rounds to nearest: alpha 128 with a stored 64 gives (16320 + 64) / 128 =
        // 128.
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
      o[0] = static_cast<uint8_t>(r);
      o[1] = static_cast<uint8_t>(g);
      o[2] = static_cast<uint8_t>(b);
      o[3] = static_cast<uint8_t>(a);
    }
  }
}

/* A cairo image surface holding the raster (premultiplied). */
cairo_surface_t *raster_surface(const raster &r) {
  // The casts rely on the caller's check of the sides, and the loops below on rgba holding width *
  // height * 4 bytes. The caller tests the status and destroys the surface, even a failed one.
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(r.width),
                                                        static_cast<int>(r.height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  // cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards,
  // or it may go on using older contents.
  cairo_surface_flush(surface);
  unsigned char *data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (uint32_t y = 0; y < r.height; ++y) {
    uint32_t *row = reinterpret_cast<uint32_t *>(data + static_cast<size_t>(y) * stride);
    const uint8_t *p = r.rgba.data() + static_cast<size_t>(y) * r.width * 4;
    for (uint32_t x = 0; x < r.width; ++x, p += 4) {
      uint32_t a = p[3];
      // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
      uint32_t red = (p[0] * a + 127) / 255, green = (p[1] * a + 127) / 255, blue = (p[2] * a + 127) / 255;
      row[x] = (a << 24) | (red << 16) | (green << 8) | blue;
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

bool output_format_of(std::string_view type, output_format *out, std::string *error) {
  // Folds only ASCII letters, so the locale has no say; the message below quotes the type as it
  // was given.
  std::string upper(type);
  for (char &c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (upper == "PNG") *out = output_format::png;
  else if (upper == "SVG") *out = output_format::svg;
  else if (upper == "PDF") *out = output_format::pdf;
  else if (upper == "PS") *out = output_format::ps;
  else if (upper == "EPS") *out = output_format::eps;
  else {
    *error = "the output type " + std::string(type) + " cannot be drawn: the types are PNG, SVG, PDF, PS and EPS";
    return false;
  }
  return true;
}

const char *output_extension(output_format format) {
  switch (format) {
    case output_format::png: return "png";
    case output_format::svg: return "svg";
    case output_format::pdf: return "pdf";
    case output_format::ps: return "ps";
    case output_format::eps: return "eps";
  }
  // Reached only with a value outside the enumerators.
  return "";
}

// Works in the caller's coordinates, so a scale set beforehand applies to line widths and text as
// well. Later items cover earlier ones, and the save and restore keep the line settings from the
// caller.
void paint_drawing(cairo_t *cr, const drawing &d) {
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  for (const item &it : d.items) {
    switch (it.kind) {
      case item_kind::rect:
        cairo_rectangle(cr, it.x, it.y, it.width, it.height);
        fill_and_stroke(cr, it.style);
        break;
      case item_kind::path:
        // Needs at least one point. parse_drawing ensures that; a drawing built in code must do so
        // itself.
        cairo_move_to(cr, it.points[0].x, it.points[0].y);
        for (size_t i = 1; i < it.points.size(); ++i) cairo_line_to(cr, it.points[i].x, it.points[i].y);
        if (it.closed) cairo_close_path(cr);
        fill_and_stroke(cr, it.style);
        break;
      case item_kind::wedge: {
        // cairo takes radians, and with y pointing down its angles grow clockwise as the
        // description's do. From -90 to 30 is a third of a circle starting at the top.
        double a0 = it.start * M_PI / 180, a1 = it.end * M_PI / 180;
        cairo_move_to(cr, it.x, it.y);
        // Adds the line from the centre to the start of the arc by itself. An end below the start
        // is raised by full turns, so 30 to -90 sweeps 240 degrees.
        cairo_arc(cr, it.x, it.y, it.radius, a0, a1);
        cairo_close_path(cr);
        fill_and_stroke(cr, it.style);
        break;
      }
      case item_kind::text:
        paint_text(cr, it);
        break;
    }
  }
  cairo_restore(cr);
}

bool drawing_raster(const drawing &d, raster *out, std::string *error) {
  // Rounded up so that a fraction of a pixel is not cut off: a width of 640.5 gives 641.
  int width = static_cast<int>(std::ceil(d.width)), height = static_cast<int>(std::ceil(d.height));
  if (width < 1 || height < 1 || width > static_cast<int>(max_raster_side) ||
      height > static_cast<int>(max_raster_side) ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > max_raster_pixels) {
    *error = "the drawing is too large for a picture";
    return false;
  }
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    *error = std::string("the picture could not be made: ") +
             cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t *cr = cairo_create(surface);
  // The white ground makes the whole picture opaque, so write_png stores it as RGB.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  paint_drawing(cr, d);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  if (status == CAIRO_STATUS_SUCCESS) {
    // unpremultiply takes its loop limits from these, so they are set before the call.
    out->width = static_cast<uint32_t>(width);
    out->height = static_cast<uint32_t>(height);
    out->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    unpremultiply(surface, out);
  } else {
    *error = std::string("the picture could not be drawn: ") + cairo_status_to_string(status);
  }
  cairo_surface_destroy(surface);
  return status == CAIRO_STATUS_SUCCESS;
}

// A return before commit lets the destructor of file remove the temporary file. For PNG the
// resolution is only recorded and does not change the number of pixels.
bool write_drawing(const drawing &d, output_format format, const std::string &path, double dpi,
                   std::string *error) {
  if (!good_dpi(dpi, error)) return false;
  output_file file(path);
  std::FILE *out = file.open(error);
  if (out == nullptr) return false;
  if (format == output_format::png) {
    raster r;
    if (!drawing_raster(d, &r, error) || !write_png(r, out, dpi, error)) return false;
  } else {
    /* SVG in pixels; pages in points. */
    double k = format == output_format::svg ? 1 : 72 / dpi;
    // The page size and the scale must use the same factor. At 96 dpi k is 0.75, so a drawing of
    // 640 x 480 fills a page of 480 x 360 points.
    auto painter = [&](cairo_t *cr) {
      cairo_scale(cr, k, k);
      paint_drawing(cr, d);
    };
    if (!write_vector(format, out, d.width * k, d.height * k, painter, error)) return false;
  }
  return file.commit(error);
}

bool draw_description_file(const std::string &json_path, std::string_view output_type,
                           const std::string &out_path, double dpi, std::string *error) {
  output_format format;
  // The type is checked before the input is opened, so a wrong one costs no reading.
  if (!output_format_of(output_type, &format, error)) return false;
  std::FILE *in = std::fopen(json_path.c_str(), "rb");
  if (in == nullptr) {
    *error = json_path + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  char chunk[65536];
  size_t n;
  // Stops soon after the limit is passed: the text exceeds it by one chunk at most, and
  // parse_drawing then refuses it by its size.
  while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0 && text.size() <= max_description_bytes)
    text.append(chunk, n);
  bool bad = std::ferror(in) != 0;
  std::fclose(in);
  if (bad) {
    *error = json_path + ": the description could not be read";
    return false;
  }
  drawing d;
  if (!parse_drawing(text, &d, error)) {
    *error = json_path + ": " + *error;
    return false;
  }
  return write_drawing(d, format, out_path, dpi, error);
}

bool write_raster_page(const raster &r, output_format format, const std::string &path, double dpi,
                       std::string *error) {
  if (!good_dpi(dpi, error)) return false;
  if (format == output_format::png || format == output_format::svg) {
    *error = "a picture page is PDF, PS or EPS";
    return false;
  }
  // Also keeps the sides within the int range that raster_surface casts to.
  if (r.width == 0 || r.height == 0 || r.width > max_raster_side || r.height > max_raster_side) {
    *error = "the picture has no pixels or too many";
    return false;
  }
  cairo_surface_t *image = raster_surface(r);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    *error = std::string("the picture could not be made: ") + cairo_status_to_string(cairo_surface_status(image));
    cairo_surface_destroy(image);
    return false;
  }
  output_file file(path);
  std::FILE *out = file.open(error);
  bool ok = out != nullptr;
  if (ok) {
    // One picture pixel is one unit before scaling. At 300 dpi k is 0.24, so 600 pixels take 144
    // points, which is two inches.
    double k = 72 / dpi;
    auto painter = [&](cairo_t *cr) {
      cairo_scale(cr, k, k);
      cairo_set_source_surface(cr, image, 0, 0);
      cairo_paint(cr);
    };
    ok = write_vector(format, out, r.width * k, r.height * k, painter, error) && file.commit(error);
  }
  // The painter draws from image, so it is released only after write_vector has returned, on
  // failure too.
  cairo_surface_destroy(image);
  return ok;
}

}  // namespace vg
