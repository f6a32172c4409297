/*
 * The least a print service can cost: the same bar chart as the print
 * service's (title, series name, value grid, bars, category labels, in
 * DejaVu Sans) drawn with cairo and written with
 * cairo_surface_write_to_png, one picture per start.
 *
 * Usage: peer_bar OUT.png WIDTH HEIGHT TITLE SERIES LABEL=VALUE...
 */
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Draws s with its baseline at y. align puts x at the start of the text (0), its middle (1) or its
   end (2), from the advance width measured with the font and size just set. */
static void text(cairo_t *cr, double x, double y, const char *s, double size, int bold, int align) {
  cairo_text_extents_t e;
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents(cr, s, &e);
  cairo_move_to(cr, x - (align == 1 ? e.x_advance / 2 : align == 2 ? e.x_advance : 0), y);
  cairo_set_source_rgb(cr, 0x22 / 255.0, 0x22 / 255.0, 0x22 / 255.0);
  cairo_show_text(cr, s);
}

int main(int argc, char **argv) {
  if (argc < 7) {
    fprintf(stderr, "usage: peer_bar OUT.png WIDTH HEIGHT TITLE SERIES LABEL=VALUE...\n");
    return 2;
  }
  int width = atoi(argv[2]), height = atoi(argv[3]), n = argc - 6;
  /* pt turns points into pixels at 96 to the inch, so 9 pt is 12 pixels. lo and hi start at 0,
     which keeps zero inside the scale whatever the values are. */
  double pt = 96.0 / 72, pad = 8 * pt, small = 9 * pt, lo = 0, hi = 0;
  double *values = calloc((size_t)n, sizeof *values);
  char **labels = calloc((size_t)n, sizeof *labels);
  for (int i = 0; i < n; ++i) {
    labels[i] = argv[6 + i];
    /* The argument is cut in place at its first equals sign, so labels point into argv and only
       the array itself is freed. */
    char *eq = strchr(labels[i], '=');
    if (eq == NULL) return 2;
    *eq = 0;
    values[i] = atof(eq + 1);
    lo = fmin(lo, values[i]);
    hi = fmax(hi, values[i]);
  }
  /* Reached when all values are zero; log10 would otherwise get 0 and the scale a zero divisor. */
  if (hi - lo <= 0) hi = lo + 1;
  /* Rounds a fifth of the range up to 1, 2, 5 or 10 times a power of ten, then widens both ends to
     whole steps: values from 0 to 37 give raw 7.4, step 10 and a scale of 0 to 40. */
  double raw = (hi - lo) / 5, power = pow(10, floor(log10(raw))), f = raw / power;
  double step = (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * power;
  lo = floor(lo / step) * step;
  hi = ceil(hi / step) * step;

  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t *cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  double y = pad + 14 * pt;
  text(cr, width / 2.0, y, argv[4], 14 * pt, 1, 1);
  y += pad + small;
  text(cr, width / 2.0, y, argv[5], small, 0, 1);
  double left = pad + small * 4, right = width - 2 * pad, top = y + pad, bottom = height - pad - small * 2.2;
  cairo_set_line_width(cr, 0.75 * pt);
  /* The half step keeps the top grid line when repeated addition leaves t slightly above hi. */
  for (double t = lo; t <= hi + step / 2; t += step) {
    double ty = bottom - (t - lo) / (hi - lo) * (bottom - top);
    char label[32];
    cairo_set_source_rgb(cr, 0xdd / 255.0, 0xdd / 255.0, 0xdd / 255.0);
    cairo_move_to(cr, left, ty);
    cairo_line_to(cr, right, ty);
    cairo_stroke(cr);
    snprintf(label, sizeof label, "%.6g", t);
    text(cr, left - small * 0.5, ty + small * 0.35, label, small, 0, 2);
  }
  double slot = (right - left) / n, zero = bottom - (0 - lo) / (hi - lo) * (bottom - top);
  for (int i = 0; i < n; ++i) {
    double vy = bottom - (values[i] - lo) / (hi - lo) * (bottom - top);
    cairo_set_source_rgb(cr, 0x4e / 255.0, 0x79 / 255.0, 0xa7 / 255.0);
    /* A negative value lies below the zero line, so the smaller y is the top edge and the height
       is absolute. */
    cairo_rectangle(cr, left + slot * (i + 0.15), fmin(vy, zero), slot * 0.7, fabs(zero - vy));
    cairo_fill(cr);
    text(cr, left + slot * (i + 0.5), bottom + small * 1.5, labels[i], small, 0, 1);
  }
  cairo_set_source_rgb(cr, 0x22 / 255.0, 0x22 / 255.0, 0x22 / 255.0);
  cairo_set_line_width(cr, pt);
  cairo_move_to(cr, left, top);
  cairo_line_to(cr, left, bottom);
  cairo_move_to(cr, left, zero);
  cairo_line_to(cr, right, zero);
  cairo_stroke(cr);
  cairo_destroy(cr);
  int status = cairo_surface_write_to_png(surface, argv[1]) == CAIRO_STATUS_SUCCESS ? 0 : 1;
  cairo_surface_destroy(surface);
  free(values);
  free(labels);
  return status;
}
