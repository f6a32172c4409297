/*
 * The drawing description reader.  Any input is read or refused with a
 * reason; a drawing it reads is written again and reads back equal, within
 * the limits on its size, and painted on a small picture (shrunk to fit,
 * so that no input costs much to paint).
 */
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "tools/graphics/drawing.h"
#include "tools/graphics/render.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view input) {
  vekfuzz::fault("graph_items", what, "input", input);
}

}  // namespace

/* fontconfig keeps its configuration until the process ends, as cairo's
 * text drawing leaves it: not a leak of ours (read only by the leak
 * sanitizer). */
extern "C" [[gnu::visibility("default"), gnu::used]] const char *__lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view input(reinterpret_cast<const char *>(data), size);
  vg::drawing d;
  std::string error;
  if (!vg::parse_drawing(input, &d, &error)) {
    if (error.empty()) fault("a refusal without a reason", input);
    return 0;
  }
  if (!(d.width >= 1 && d.width <= vg::max_canvas && d.height >= 1 && d.height <= vg::max_canvas))
    fault("a canvas size outside its limits was read", input);
  if (d.items.size() > vg::max_items) fault("more items than the limit were read", input);
  std::string again = vg::drawing_json(d);
  vg::drawing back;
  if (!vg::parse_drawing(again, &back, &error)) fault(("a written drawing is refused: " + error).c_str(), again);
  if (!(back == d)) fault("a written drawing reads back different", again);

  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  cairo_t *cr = cairo_create(surface);
  double k = 16 / std::max(d.width, d.height);
  cairo_scale(cr, k, k);
  vg::paint_drawing(cr, d);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return 0;
}
