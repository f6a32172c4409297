/*
 * Builds one series as a list of drawing items, starting with the white background. chart_drawing
 * fills a local canvas and moves its drawing to *out only on success. For bars and lines, axes
 * runs first and returns the plot_area whose scale the marks then share; a pie lays itself out.
 * The code divides by the number of categories and finds a value's category by its position, so it
 * needs a report as parse_report leaves it.
 */
#include "tools/tarnprint/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarnprint {

namespace {

const vg::color palette[] = {{0x4e, 0x79, 0xa7}, {0xf2, 0x8e, 0x2b}, {0xe1, 0x57, 0x59},
                             {0x76, 0xb7, 0xb2}, {0x59, 0xa1, 0x4f}, {0xed, 0xc9, 0x48},
                             {0xb0, 0x7a, 0xa1}, {0xff, 0x9d, 0xa7}, {0x9c, 0x75, 0x5f},
                             {0xba, 0xb0, 0xac}};
constexpr vg::color ink{0x22, 0x22, 0x22};
constexpr vg::color grid{0xdd, 0xdd, 0xdd};
constexpr vg::color white{0xff, 0xff, 0xff};

// Coordinates are pixels, while line widths and text sizes come in points and are multiplied by
// pt, so pt must be set before line or text is called.
struct canvas {
  vg::drawing d;
  double pt;   /* pixels per point */

  void rect(double x, double y, double w, double h, vg::color fill) {
    vg::item it;
    it.kind = vg::item_kind::rect;
    it.x = x;
    it.y = y;
    it.width = std::max(0.0, w);
    it.height = std::max(0.0, h);
    it.style.has_fill = true;
    it.style.fill = fill;
    d.items.push_back(std::move(it));
  }
  void line(std::vector<vg::point> points, vg::color stroke, double width_pt) {
    vg::item it;
    it.kind = vg::item_kind::path;
    it.points = std::move(points);
    it.style.has_stroke = true;
    it.style.stroke = stroke;
    it.style.line_width = width_pt * pt;
    d.items.push_back(std::move(it));
  }
  void text(double x, double y, std::string s, double size_pt, vg::text_align align,
            bool bold = false) {
    vg::item it;
    it.kind = vg::item_kind::text;
    it.x = x;
    it.y = y;
    /* Cut, when it must be, where a UTF-8 character begins. */
    size_t n = std::min(s.size(), vg::max_text_bytes);
    while (n < s.size() && n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    it.text = s.substr(0, n);
    it.size = size_pt * pt;
    it.text_color = ink;
    it.align = align;
    it.bold = bold;
    d.items.push_back(std::move(it));
  }
};

/* A value as a label: up to 6 significant digits, no trailing zeros. */
std::string label(double v) {
  // Turns rounding leftovers such as 5.6e-17 into 0, and a negative zero too, which would
  // otherwise print as -0.
  if (std::fabs(v) < 1e-12) v = 0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

/* A step of 1, 2 or 5 times a power of ten giving about five intervals. */
double nice_step(double span) {
  // The span must be above 0, since a logarithm is taken. A span of 37 gives raw 7.4, power 1 and
  // f 7.4, so the step is 10; a span of 12 gives f 2.4 and a step of 5.
  double raw = span / 5;
  double power = std::pow(10, std::floor(std::log10(raw)));
  double f = raw / power;
  double nice = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
  return nice * power;
}

struct plot_area {
  double left, right, top, bottom;
  double lo, hi, step;
  // Pixels grow downwards, so lo lands on bottom and hi on top; hi must be above lo. With lo 0, hi
  // 40, top 50 and bottom 250, the value 10 gives 200.
  double y_of(double v) const { return bottom - (v - lo) / (hi - lo) * (bottom - top); }
};

/* Title, series name, the value axis with its grid and the category labels
 * under slots; the area the values are drawn in. */
plot_area axes(canvas &c, const report &r, const series &s, double width, double height) {
  double pad = 8 * c.pt, title = 14 * c.pt, small = 9 * c.pt;
  double y = pad + title;
  if (!r.title.empty()) c.text(width / 2, y, r.title, 14, vg::text_align::middle, true);
  y += pad + small;
  if (!s.name.empty()) c.text(width / 2, y, s.name, 9, vg::text_align::middle);

  // Starting from 0 keeps zero on the axis, so bars have a base line even when all values share
  // one sign. Values 12 and 37 give a step of 10 and, rounded outwards, an axis from 0 to 40.
  double lo = 0, hi = 0;
  for (double v : s.values) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // A series of zeros has no span; it gets an axis from 0 to 1.
  if (hi - lo <= 0) hi = lo + 1;
  double step = nice_step(hi - lo);
  if (!(step > 0) || !std::isfinite(step)) step = hi - lo;
  lo = std::floor(lo / step) * step;
  hi = std::ceil(hi / step) * step;
  if (!(hi > lo)) hi = lo + step;

  size_t widest = 1;
  // Rounded because the quotient may fall just beside a whole number; cutting 4.9999 down to 4
  // would lose the top tick.
  const int ticks = std::min(50, static_cast<int>(std::lround((hi - lo) / step)));
  for (int k = 0; k <= ticks; ++k) widest = std::max(widest, label(lo + step * k).size());
  plot_area a{pad + small * (0.62 * static_cast<double>(widest) + 1), width - pad * 2, y + pad,
              height - pad - small * 2.2, lo, hi, step};
  // On a picture too small for the margins the area is still 1 pixel each way, which keeps slots
  // and heights positive.
  if (a.right <= a.left) a.right = a.left + 1;
  if (a.bottom <= a.top) a.bottom = a.top + 1;

  for (int k = 0; k <= ticks; ++k) {
    double t = lo + step * k;
    double ty = a.y_of(t);
    c.line({{a.left, ty}, {a.right, ty}}, grid, 0.75);
    c.text(a.left - small * 0.5, ty + small * 0.35, label(t), 9, vg::text_align::end);
  }
  c.line({{a.left, a.top}, {a.left, a.bottom}}, ink, 1);
  double slot = (a.right - a.left) / static_cast<double>(r.categories.size());
  for (size_t i = 0; i < r.categories.size(); ++i)
    c.text(a.left + slot * (static_cast<double>(i) + 0.5), a.bottom + small * 1.5, r.categories[i], 9,
           vg::text_align::middle);
  return a;
}

// Each bar fills the middle 70% of its slot: a slot of 100 pixels has its bar from 15 to 85. The
// smaller of y and zero is the top edge, so values below zero hang down from the zero line.
void bars(canvas &c, const report &r, const series &s, const plot_area &a) {
  double slot = (a.right - a.left) / static_cast<double>(r.categories.size());
  double zero = a.y_of(0);
  for (size_t i = 0; i < s.values.size(); ++i) {
    double x = a.left + slot * (static_cast<double>(i) + 0.15);
    double y = a.y_of(s.values[i]);
    c.rect(x, std::min(y, zero), slot * 0.7, std::fabs(zero - y), palette[0]);
  }
  c.line({{a.left, zero}, {a.right, zero}}, ink, 1);
}

void line(canvas &c, const report &r, const series &s, const plot_area &a) {
  double slot = (a.right - a.left) / static_cast<double>(r.categories.size());
  std::vector<vg::point> points;
  for (size_t i = 0; i < s.values.size(); ++i)
    points.push_back({a.left + slot * (static_cast<double>(i) + 0.5), a.y_of(s.values[i])});
  c.line({{a.left, a.y_of(std::clamp(0.0, a.lo, a.hi))}, {a.right, a.y_of(std::clamp(0.0, a.lo, a.hi))}},
         ink, 1);
  // Passed as a copy, because the loop below still needs the points for its markers. A single
  // category gives a path of one point, and the marker still shows it.
  c.line(points, palette[0], 2);
  double m = 3 * c.pt;
  for (const vg::point &p : points) c.rect(p.x - m, p.y - m, 2 * m, 2 * m, palette[0]);
}

// Fails before adding any item when nothing is positive. With values 1, -2 and 3 the total is 4:
// the first wedge runs from -90 to 0, the second value is skipped and the third runs from 0 to
// 270.
bool pie(canvas &c, const report &r, const series &s, double width, double height, std::string *error) {
  double total = 0;
  for (double v : s.values)
    if (v > 0) total += v;
  if (!(total > 0) || !std::isfinite(total)) {
    *error = "a pie needs a positive value; series \"" + s.name + "\" has none";
    return false;
  }
  double pad = 8 * c.pt, title = 14 * c.pt, small = 9 * c.pt;
  double top = pad + title + pad;
  if (!r.title.empty()) c.text(width / 2, pad + title, r.title, 14, vg::text_align::middle, true);
  double legend = std::min(width * 0.4, small * 14);
  double radius = std::max(1.0, std::min((width - legend - 3 * pad) / 2, (height - top - pad) / 2));
  double cx = pad + radius, cy = top + (height - top - pad) / 2;
  double angle = -90;
  size_t colour = 0;
  double ly = top + small;
  for (size_t i = 0; i < s.values.size(); ++i) {
    // Skipped values use up no colour and no legend row; colour counts wedges, while i still finds
    // the matching category.
    if (!(s.values[i] > 0)) continue;
    double sweep = s.values[i] / total * 360;
    vg::item w;
    w.kind = vg::item_kind::wedge;
    w.x = cx;
    w.y = cy;
    w.radius = radius;
    w.start = angle;
    w.end = angle + sweep;
    w.style.has_fill = true;
    w.style.fill = palette[colour % std::size(palette)];
    w.style.has_stroke = true;
    w.style.stroke = white;
    w.style.line_width = 1 * c.pt;
    c.d.items.push_back(std::move(w));
    angle += sweep;
    double lx = cx + radius + 2 * pad;
    c.rect(lx, ly - small * 0.8, small, small, palette[colour % std::size(palette)]);
    c.text(lx + small * 1.5, ly, r.categories[i] + " (" + label(s.values[i]) + ")", 9,
           vg::text_align::start);
    ly += small * 1.6;
    ++colour;
  }
  return true;
}

}  // namespace

bool chart_kind_of(std::string_view ve, chart_kind *out) {
  if (ve == "bar") *out = chart_kind::bar;
  else if (ve == "line") *out = chart_kind::line;
  else if (ve == "pie") *out = chart_kind::pie;
  else return false;
  return true;
}

bool chart_drawing(const report &r, size_t index, chart_kind kind, int width, int height, double dpi,
                   vg::drawing *out, std::string *error) {
  // index counts from 0 but the message counts from 1, as -kpiindex does.
  if (index >= r.series.size()) {
    *error = "the report has " + std::to_string(r.series.size()) + " series; series " +
             std::to_string(index + 1) + " was asked for";
    return false;
  }
  canvas c;
  c.pt = dpi / 72;
  c.d.width = width;
  c.d.height = height;
  c.rect(0, 0, width, height, white);
  const series &s = r.series[index];
  if (kind == chart_kind::pie) {
    if (!pie(c, r, s, width, height, error)) return false;
  } else {
    plot_area a = axes(c, r, s, width, height);
    if (kind == chart_kind::bar)
      bars(c, r, s, a);
    else
      line(c, r, s, a);
  }
  *out = std::move(c.d);
  return true;
}

}  // namespace tarnprint
