/*
 * Turns a JSON description into a drawing and a drawing back into JSON. Reading goes through a
 * size check, a cheap count of values and the JSON parser before a reader walks the tree and
 * checks names, kinds and ranges. The result is built in a local drawing and handed over only when
 * the last item has passed; the first failure ends the walk with its message. Writing appends to
 * one string, using the member names that the reader accepts.
 */
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "hostkernel/json.h"
#include "tools/graphics/drawing.h"

namespace vg {

namespace {

using hk::json::kind;
using hk::json::value;

/* A description nests at most three levels below its items. */
constexpr int max_depth = 8;

// Checks and copies values out of the parsed tree. Its methods return false after filling *error,
// so calls chained with && stop at the first failure and keep that message.
struct reader {
  std::string *error;
  std::string where;

  // Returns false so that a check can report and leave in one statement. With where set to "item
  // 3" the message becomes: item 3: "x" is missing.
  bool fail(const std::string &what) {
    *error = where.empty() ? what : where + ": " + what;
    return false;
  }

  // Compares exact names, so a misspelt optional member is reported instead of quietly leaving its
  // default in place.
  bool only(const value &object, std::initializer_list<std::string_view> allowed) {
    for (const auto &member : object.members) {
      bool known = false;
      for (std::string_view a : allowed) known = known || member.first == a;
      if (!known) return fail("\"" + member.first + "\" is not a member it can have");
    }
    return true;
  }

  // Both ends of the range are allowed. An absent optional member leaves *out as it was, so the
  // default set in the struct stands.
  bool number(const value &object, std::string_view name, double lo, double hi, double *out,
              bool required = true) {
    const value *v = object.find(name);
    if (v == nullptr) {
      if (required) return fail("\"" + std::string(name) + "\" is missing");
      return true;
    }
    double d;
    if (v->kind == kind::integer)
      d = static_cast<double>(v->integer);
    else if (v->kind == kind::number)
      d = v->number;
    else
      return fail("\"" + std::string(name) + "\" is not a number");
    // A NaN would pass both comparisons, so finiteness needs its own test.
    if (!std::isfinite(d) || d < lo || d > hi)
      return fail("\"" + std::string(name) + "\" is outside its range");
    *out = d;
    return true;
  }

  bool boolean(const value &object, std::string_view name, bool *out) {
    const value *v = object.find(name);
    if (v == nullptr) return true;
    if (v->kind != kind::boolean) return fail("\"" + std::string(name) + "\" is not true or false");
    *out = v->boolean;
    return true;
  }

  // has is null where no flag goes with the colour, as for text. An absent member is no error and
  // leaves both the flag and the colour alone.
  bool colour(const value &object, std::string_view name, bool *has, color *out) {
    const value *v = object.find(name);
    if (v == nullptr) return true;
    if (v->kind != kind::string || !parse_color(v->text, out))
      return fail("\"" + std::string(name) + "\" is not a colour #rrggbb");
    if (has != nullptr) *has = true;
    return true;
  }

  bool style(const value &object, paint *p) {
    return colour(object, "fill", &p->has_fill, &p->fill) &&
           colour(object, "stroke", &p->has_stroke, &p->stroke) &&
           number(object, "line_width", 0, 1000, &p->line_width, false);
  }

  // Expects a fresh item, because points are appended to it. A failure can leave the item half
  // filled; parse_drawing then drops it. *budget is the number of path points that the whole
  // drawing may still take.
  bool read_item(const value &v, item *it, size_t *budget) {
    if (v.kind != kind::object) return fail("an item is not an object");
    const value *k = v.find("kind");
    if (k == nullptr || k->kind != kind::string) return fail("\"kind\" is missing");
    const double c = max_coordinate;
    if (k->text == "rect") {
      it->kind = item_kind::rect;
      return only(v, {"kind", "x", "y", "width", "height", "fill", "stroke", "line_width"}) &&
             number(v, "x", -c, c, &it->x) && number(v, "y", -c, c, &it->y) &&
             number(v, "width", 0, c, &it->width) && number(v, "height", 0, c, &it->height) &&
             style(v, &it->style);
    }
    if (k->text == "path") {
      it->kind = item_kind::path;
      if (!only(v, {"kind", "points", "closed", "fill", "stroke", "line_width"})) return false;
      const value *pts = v.find("points");
      // An empty list is refused as well: paint_drawing starts a path at points[0].
      if (pts == nullptr || pts->kind != kind::array || pts->items.empty())
        return fail("\"points\" is not a list of points");
      // The paths of a drawing share the budget. With 3 items it starts at 99997, and a path of 2
      // points leaves 99995 for the others. Testing first keeps the unsigned subtraction from
      // wrapping.
      if (pts->items.size() > *budget) return fail("the drawing has too many items");
      *budget -= pts->items.size();
      for (const value &p : pts->items) {
        if (p.kind != kind::array || p.items.size() != 2)
          return fail("a point is not a pair [x, y]");
        point q;
        double *xy[2] = {&q.x, &q.y};
        for (int i = 0; i < 2; ++i) {
          const value &n = p.items[static_cast<size_t>(i)];
          // A value of another kind becomes NaN and so fails the finiteness test below.
          double d = n.kind == kind::integer ? static_cast<double>(n.integer)
                     : n.kind == kind::number ? n.number
                                              : NAN;
          if (!std::isfinite(d) || std::fabs(d) > c) return fail("a point is outside its range");
          *xy[i] = d;
        }
        it->points.push_back(q);
      }
      return boolean(v, "closed", &it->closed) && style(v, &it->style);
    }
    if (k->text == "wedge") {
      it->kind = item_kind::wedge;
      return only(v, {"kind", "cx", "cy", "radius", "start", "end", "fill", "stroke",
                      "line_width"}) &&
             number(v, "cx", -c, c, &it->x) && number(v, "cy", -c, c, &it->y) &&
             number(v, "radius", 0, c, &it->radius) && number(v, "start", -3600, 3600, &it->start) &&
             number(v, "end", -3600, 3600, &it->end) && style(v, &it->style);
    }
    if (k->text == "text") {
      it->kind = item_kind::text;
      if (!only(v, {"kind", "x", "y", "text", "size", "color", "align", "bold"})) return false;
      const value *t = v.find("text");
      if (t == nullptr || t->kind != kind::string) return fail("\"text\" is not a text");
      if (t->text.size() > max_text_bytes) return fail("\"text\" is too long");
      it->text = t->text;
      const value *a = v.find("align");
      if (a != nullptr) {
        if (a->kind != kind::string) return fail("\"align\" is not start, middle or end");
        if (a->text == "start")
          it->align = text_align::start;
        else if (a->text == "middle")
          it->align = text_align::middle;
        else if (a->text == "end")
          it->align = text_align::end;
        else
          return fail("\"align\" is not start, middle or end");
      }
      // Only x and y are required here; size, color and bold keep the defaults of item when
      // absent.
      return number(v, "x", -c, c, &it->x) && number(v, "y", -c, c, &it->y) &&
             number(v, "size", 0.1, 1000, &it->size, false) &&
             colour(v, "color", nullptr, &it->text_color) && boolean(v, "bold", &it->bold);
    }
    return fail("\"" + k->text + "\" is not a kind of item");
  }
};

}  // namespace

// Counts in one pass without building anything, as a comma or an opening bracket can bring in at
// most one more value. [1,2] gives 3, the array and its two numbers; [] gives 2, above the true 1.
// Text that is not JSON gets a count too and is left for the parser to refuse.
size_t json_value_bound(std::string_view json) {
  size_t n = 1;
  bool in_string = false;
  for (size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and the commas after it stay uncounted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == ',' || c == '[' || c == '{') {
      ++n;
    }
  }
  return n;
}

namespace {

/* Each item holds at most this many values (a point: three). */
constexpr size_t values_per_item = 12;

// std::to_chars writes the shortest form that reads back as the same double, whatever the locale.
// The buffer holds the longest such form; no terminating zero is written, so the length comes from
// r.ptr.
void put_number(std::string &out, double d) {
  char buffer[32];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
  out.append(buffer, r.ptr);
}

void put_text(std::string &out, std::string_view s) {
  out += '"';
  // The bytes are taken as unsigned: where char is signed, those from 0x80 up would be negative
  // and land in the control character branch. They are copied unchanged.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

// Starts with a comma, so it may only follow a member that is already written.
void put_member(std::string &out, std::string_view name, double d) {
  out += ",\"";
  out += name;
  out += "\":";
  put_number(out, d);
}

// A missing fill or stroke is left out, which the reader takes as has_fill or has_stroke being
// false.
void put_style(std::string &out, const paint &p) {
  if (p.has_fill) out += ",\"fill\":\"" + color_text(p.fill) + "\"";
  if (p.has_stroke) out += ",\"stroke\":\"" + color_text(p.stroke) + "\"";
  put_member(out, "line_width", p.line_width);
}

}  // namespace

// Takes hex digits of either case and leaves *out alone on failure. "#4e79a7" gives 78, 121 and
// 167.
bool parse_color(std::string_view text, color *out) {
  if (text.size() != 7 || text[0] != '#') return false;
  uint8_t v[3];
  for (int i = 0; i < 3; ++i) {
    const char *first = text.data() + 1 + 2 * i;
    auto r = std::from_chars(first, first + 2, v[i], 16);
    // Both digits must have been used, or "1g" would pass as 1.
    if (r.ec != std::errc() || r.ptr != first + 2) return false;
  }
  *out = {v[0], v[1], v[2]};
  return true;
}

std::string color_text(color c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", c.r, c.g, c.b);
  return buffer;
}

bool parse_drawing(std::string_view json, drawing *out, std::string *error) {
  if (json.size() > max_description_bytes) {
    *error = "the description is larger than 16 MiB";
    return false;
  }
  // The limit is 100000 * 12 = 1,200,000. A drawing within the item limit stays under it, since
  // even a wedge with all its members has ten values, its object included.
  if (json_value_bound(json) > max_items * values_per_item) {
    *error = "the drawing has too many items";
    return false;
  }
  value root;
  hk::json::parse_error e;
  if (!hk::json::parse(json, &root, &e, max_depth)) {
    *error = "not JSON at byte " + std::to_string(e.offset) + ": " + e.message;
    return false;
  }
  // where starts empty, so messages about the top level name no item.
  reader r{error, {}};
  if (root.kind != kind::object) return r.fail("the description is not an object");
  drawing d;
  if (!r.only(root, {"width", "height", "items"}) ||
      !r.number(root, "width", 1, max_canvas, &d.width) ||
      !r.number(root, "height", 1, max_canvas, &d.height))
    return false;
  const value *items = root.find("items");
  if (items == nullptr || items->kind != kind::array) return r.fail("\"items\" is not a list");
  // Must come before the budget is worked out, which would wrap with more items than max_items.
  if (items->items.size() > max_items) return r.fail("the drawing has too many items");
  size_t budget = max_items - items->items.size();
  d.items.reserve(items->items.size());
  for (size_t i = 0; i < items->items.size(); ++i) {
    r.where = "item " + std::to_string(i + 1);
    item it;
    if (!r.read_item(items->items[i], &it, &budget)) return false;
    d.items.push_back(std::move(it));
  }
  *out = std::move(d);
  return true;
}

// Each kind writes only members that read_item allows for it, as the reader would refuse an extra
// one.
std::string drawing_json(const drawing &d) {
  // The first member is written by hand, because put_member would put a comma right after the
  // brace.
  std::string out = "{\"width\":";
  put_number(out, d.width);
  put_member(out, "height", d.height);
  out += ",\"items\":[";
  bool first = true;
  for (const item &it : d.items) {
    out += first ? "\n" : ",\n";
    first = false;
    switch (it.kind) {
      case item_kind::rect:
        out += "{\"kind\":\"rect\"";
        put_member(out, "x", it.x);
        put_member(out, "y", it.y);
        put_member(out, "width", it.width);
        put_member(out, "height", it.height);
        put_style(out, it.style);
        break;
      case item_kind::path:
        out += "{\"kind\":\"path\",\"points\":[";
        for (size_t i = 0; i < it.points.size(); ++i) {
          out += i == 0 ? "[" : ",[";
          put_number(out, it.points[i].x);
          out += ',';
          put_number(out, it.points[i].y);
          out += ']';
        }
        out += "],\"closed\":";
        out += it.closed ? "true" : "false";
        put_style(out, it.style);
        break;
      case item_kind::wedge:
        out += "{\"kind\":\"wedge\"";
        put_member(out, "cx", it.x);
        put_member(out, "cy", it.y);
        put_member(out, "radius", it.radius);
        put_member(out, "start", it.start);
        put_member(out, "end", it.end);
        put_style(out, it.style);
        break;
      case item_kind::text:
        out += "{\"kind\":\"text\"";
        put_member(out, "x", it.x);
        put_member(out, "y", it.y);
        out += ",\"text\":";
        put_text(out, it.text);
        put_member(out, "size", it.size);
        out += ",\"color\":\"" + color_text(it.text_color) + "\",\"align\":\"";
        out += it.align == text_align::start ? "start" : it.align == text_align::middle ? "middle" : "end";
        out += "\",\"bold\":";
        out += it.bold ? "true" : "false";
        break;
    }
    out += '}';
  }
  out += "]}\n";
  return out;
}

}  // namespace vg
