#include "hostkernel/classes/graph/graph_pages.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "hostkernel/services/xml/xml_escape.h"
#include "tools/graphics/drawing.h"
#include "tools/graphics/render.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

constexpr char base64_alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    for (int k = 18; k >= 0; k -= 6) out += base64_alphabet[(v >> k) & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = uint8_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= uint8_t(bytes[i + 1]) << 8;
    out += base64_alphabet[(v >> 18) & 63];
    out += base64_alphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? base64_alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string attribute(std::string_view text) {
  std::string out;
  if (!xml_escape_attribute(text, '"', true, &out)) {
    /* Not UTF-8: each byte that is no ASCII becomes a replacement mark. */
    std::string ascii;
    for (char c : text) ascii += (static_cast<unsigned char>(c) < 0x80) ? c : '?';
    out.clear();
    xml_escape_attribute(ascii, '"', true, &out);
  }
  return out;
}

std::string mime_of(std::string_view type) {
  std::string t;
  for (char c : type) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t == "svg") return "image/svg+xml";
  if (t == "jpg" || t == "jpeg") return "image/jpeg";
  return "image/" + t;
}

/* Writes text to path through a temporary file in the same folder. */
vek::status_t write_file(const std::string &path, const std::string &text) {
  std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      ::unlink(temporary.c_str());
      session::current().inserts().set({path});
      return status_destination_write_failed;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    session::current().inserts().set({path});
    return status_destination_write_failed;
  }
  return vek::status_ok;
}

/* A document or PostScript file of one page per picture, each placed at
 * its size (PNG pictures only). */
vek::status_t write_pages(const page_input &page, const std::string &path, bool postscript) {
  std::string temporary = path + ".part";
  const double width = page.settings.width, height = page.settings.height;
  cairo_surface_t *surface = postscript ? cairo_ps_surface_create(temporary.c_str(), width, height)
                                        : cairo_pdf_surface_create(temporary.c_str(), width, height);
  cairo_t *cr = cairo_create(surface);
  bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  for (const graph_picture &p : page.pictures) {
    if (!ok) break;
    if (p.drawing) {
      /* A vector picture: painted again, scaled to the page. */
      cairo_save(cr);
      if (p.drawing->width > 0 && p.drawing->height > 0)
        cairo_scale(cr, width / p.drawing->width, height / p.drawing->height);
      vg::paint_drawing(cr, *p.drawing);
      cairo_restore(cr);
      cairo_show_page(cr);
      continue;
    }
    cairo_surface_t *image = cairo_image_surface_create_from_png(p.path.c_str());
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
      double w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
      cairo_save(cr);
      if (w > 0 && h > 0) cairo_scale(cr, width / w, height / h);
      cairo_set_source_surface(cr, image, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_show_page(cr);
    } else {
      ok = false;
    }
    cairo_surface_destroy(image);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    session::current().inserts().set({path});
    return status_destination_write_failed;
  }
  return vek::status_ok;
}

std::string xml_page_text(const page_input &page) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<graphs>\n";
  for (const graph_picture &p : page.pictures)
    out += "  <image url=\"" + attribute(p.url) + "\" type=\"" + attribute(p.type) + "\" alt=\"" +
           attribute(p.alt) + "\" width=\"" + std::to_string(p.width) + "\" height=\"" +
           std::to_string(p.height) + "\"/>\n";
  return out + "</graphs>\n";
}

}  // namespace

std::string percent_encoded(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string html_page_text(const page_input &page) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
      attribute(page.settings.title) + "</title>\n</head>\n<body>\n";
  for (const graph_picture &p : page.pictures) {
    std::string src = p.is_inline ? "data:" + mime_of(p.type) + ";base64," + base64(p.data)
                                  : percent_encoded(p.url);
    out += "<img src=\"" + attribute(src) + "\" alt=\"" + attribute(p.alt) + "\" width=\"" +
           std::to_string(p.width) + "\" height=\"" + std::to_string(p.height) + "\">\n";
  }
  return out + "</body>\n</html>\n";
}

vek::status_t write_graph_page(const page_input &page, std::string *written) {
  const std::string &folder = page.settings.folder;
  switch (page.settings.kind) {
    case graph_kind::html:
      *written = folder + "/index.html";
      return write_file(*written, html_page_text(page));
    case graph_kind::document:
      *written = folder + "/document.pdf";
      return write_pages(page, *written, false);
    case graph_kind::printer:
      *written = folder + "/printer.ps";
      return write_pages(page, *written, true);
    case graph_kind::script:
      *written = folder + "/index.xml";
      return write_file(*written, xml_page_text(page));
  }
  return vek::status_ok;
}

}  // namespace hk
