/*
 * A drawing: a canvas size in pixels and a list of items in paint order,
 * and its JSON form, the description that the print service writes for
 * vector output and that the graph destinations draw:
 *
 *   {"width": 640, "height": 480, "items": [
 *     {"kind": "rect", "x": 0, "y": 0, "width": 640, "height": 480,
 *      "fill": "#ffffff"},
 *     {"kind": "path", "points": [[60, 400], [600, 400]], "closed": false,
 *      "stroke": "#333333", "line_width": 1},
 *     {"kind": "wedge", "cx": 320, "cy": 240, "radius": 150,
 *      "start": -90, "end": 30, "fill": "#4e79a7", "stroke": "#ffffff"},
 *     {"kind": "text", "x": 320, "y": 30, "text": "Sales", "size": 18,
 *      "color": "#000000", "align": "middle", "bold": true}]}
 *
 * Coordinates are pixels from the top left corner; angles are degrees,
 * clockwise from the positive x axis; a text's y is its baseline and its
 * align is "start", "middle" or "end".  "fill", "stroke" and "color" are
 * "#rrggbb" (no fill or stroke when absent); "line_width" defaults to 1,
 * "closed" and "bold" to false.  Members other than these are refused.
 *
 * Limits: a description of more than max_description_bytes or with more
 * than max_items items (points of paths counted with their items) is
 * refused, as are numbers that are not finite or outside their ranges.
 */
#ifndef VEK_TOOLS_GRAPHICS_DRAWING_H
#define VEK_TOOLS_GRAPHICS_DRAWING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vg {

inline constexpr size_t max_description_bytes = 16 * 1024 * 1024;
inline constexpr size_t max_items = 100000;
inline constexpr double max_canvas = 32767;       /* width and height, pixels */
inline constexpr double max_coordinate = 1e6;     /* absolute value */
inline constexpr size_t max_text_bytes = 4096;

struct color {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const color &) const = default;
};

struct paint {
  bool has_fill = false;
  color fill;
  bool has_stroke = false;
  color stroke;
  double line_width = 1;
  bool operator==(const paint &) const = default;
};

struct point {
  double x = 0, y = 0;
  bool operator==(const point &) const = default;
};

enum class item_kind { rect, path, wedge, text };
enum class text_align { start, middle, end };

struct item {
  item_kind kind = item_kind::rect;
  paint style;
  /* rect */
  double x = 0, y = 0, width = 0, height = 0;
  /* path */
  std::vector<point> points;
  bool closed = false;
  /* wedge: centre in x, y */
  double radius = 0, start = 0, end = 0;
  /* text: position in x, y */
  std::string text;
  double size = 10;
  color text_color;
  text_align align = text_align::start;
  bool bold = false;
  bool operator==(const item &) const = default;
};

struct drawing {
  double width = 640, height = 480;
  std::vector<item> items;
  bool operator==(const drawing &) const = default;
};

/* Parses a description; false and *error (what and where) when it is not
 * one, nothing else changed. */
bool parse_drawing(std::string_view json, drawing *out, std::string *error);

/* The description of a drawing (parse_drawing reads it back equal). */
std::string drawing_json(const drawing &d);

/* An upper bound of the values in a JSON text: one more than its commas
 * and opening brackets outside strings.  Read before a parse, so that a
 * text of very many small values is refused before its tree is built. */
size_t json_value_bound(std::string_view json);

/* "#rrggbb". */
bool parse_color(std::string_view text, color *out);
std::string color_text(color c);

}  // namespace vg

#endif
