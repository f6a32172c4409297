/*
 * The drawing library: descriptions read back as written, descriptions
 * refused (malformed, out of range, not finite, too many items, too large)
 * with nothing written, and drawings written as PNG, SVG, PDF, PostScript
 * and EPS files that file, pngcheck and xmllint accept; EMF, WMF and PCL
 * refused.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/file_text.h"
#include "tools/graphics/drawing.h"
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

struct folder {
  fs::path path;
  folder() {
    char name[] = "/tmp/drawing-test-XXXXXX";
    path = ::mkdtemp(name);
  }
  ~folder() { fs::remove_all(path); }
  std::string write(const std::string &name, const std::string &text) {
    std::ofstream(path / name, std::ios::binary) << text;
    return (path / name).string();
  }
  size_t count() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(path), fs::directory_iterator()));
  }
};

/* One item of each kind, with every member set. */
vg::drawing sample() {
  vg::drawing d;
  d.width = 640;
  d.height = 480;
  vg::item background;
  background.kind = vg::item_kind::rect;
  background.width = 640;
  background.height = 480;
  background.style.has_fill = true;
  background.style.fill = {0xff, 0xff, 0xff};
  d.items.push_back(background);
  vg::item bar = background;
  bar.x = 60.5;
  bar.y = 100.25;
  bar.width = 80;
  bar.height = 300;
  bar.style.fill = {0x4e, 0x79, 0xa7};
  bar.style.has_stroke = true;
  bar.style.stroke = {0x22, 0x22, 0x22};
  bar.style.line_width = 0.75;
  d.items.push_back(bar);
  vg::item axis;
  axis.kind = vg::item_kind::path;
  axis.points = {{50, 400}, {600, 400}, {600, 50}};
  axis.closed = true;
  axis.style.has_stroke = true;
  axis.style.line_width = 2;
  d.items.push_back(axis);
  vg::item wedge;
  wedge.kind = vg::item_kind::wedge;
  wedge.x = 400;
  wedge.y = 240;
  wedge.radius = 100;
  wedge.start = -90;
  wedge.end = 45;
  wedge.style.has_fill = true;
  wedge.style.fill = {0xe1, 0x57, 0x59};
  d.items.push_back(wedge);
  vg::item title;
  title.kind = vg::item_kind::text;
  title.x = 320;
  title.y = 30;
  title.text = "Sales \"2026\" \xc3\xa9t\xc3\xa9 <&>\n";
  title.size = 18.5;
  title.text_color = {0x10, 0x20, 0x30};
  title.align = vg::text_align::middle;
  title.bold = true;
  d.items.push_back(title);
  return d;
}

TEST(Drawing, ADescriptionReadsBackAsWritten) {
  vg::drawing d = sample();
  std::string json = vg::drawing_json(d);
  vg::drawing back;
  std::string error;
  ASSERT_TRUE(vg::parse_drawing(json, &back, &error)) << error << "\n" << json;
  EXPECT_EQ(back, d);
  /* Defaults of the members left out. */
  ASSERT_TRUE(vg::parse_drawing(
      R"({"width": 10, "height": 10, "items": [{"kind": "text", "x": 1, "y": 2, "text": "t"},
          {"kind": "path", "points": [[0, 0], [1, 1]]}]})",
      &back, &error))
      << error;
  EXPECT_EQ(back.items[0].size, 10);
  EXPECT_EQ(back.items[0].align, vg::text_align::start);
  EXPECT_FALSE(back.items[0].bold);
  EXPECT_FALSE(back.items[1].closed);
  EXPECT_EQ(back.items[1].style.line_width, 1);
  EXPECT_FALSE(back.items[1].style.has_fill || back.items[1].style.has_stroke);
}

std::string with_items(const std::string &items) {
  return R"({"width": 640, "height": 480, "items": [)" + items + "]}";
}

std::string many_rects(size_t n) {
  std::string items;
  for (size_t i = 0; i < n; ++i) items += std::string(i ? "," : "") + R"({"kind":"rect","x":0,"y":0,"width":1,"height":1})";
  return with_items(items);
}

TEST(Drawing, DescriptionsThatAreNotDrawingsAreRefusedAndNothingIsWritten) {
  struct row {
    const char *what;
    std::string json;
  } rows[] = {
      {"not JSON", "{\"width\": 640,"},
      {"not an object", "[1, 2]"},
      {"a member a description does not have", R"({"width": 1, "height": 1, "items": [], "depth": 3})"},
      {"no width", R"({"height": 480, "items": []})"},
      {"width 0", R"({"width": 0, "height": 480, "items": []})"},
      {"width over the canvas limit", R"({"width": 40000, "height": 480, "items": []})"},
      {"a width that is not finite", R"({"width": 1e999, "height": 480, "items": []})"},
      {"height a text", R"({"width": 640, "height": "480", "items": []})"},
      {"items not a list", R"({"width": 640, "height": 480, "items": {}})"},
      {"an item that is not an object", with_items("3")},
      {"an item without a kind", with_items(R"({"x": 1})")},
      {"an unknown kind", with_items(R"({"kind": "ellipse"})")},
      {"a rect without its height", with_items(R"({"kind": "rect", "x": 0, "y": 0, "width": 1})")},
      {"a negative width", with_items(R"({"kind": "rect", "x": 0, "y": 0, "width": -1, "height": 1})")},
      {"a coordinate out of range", with_items(R"({"kind": "rect", "x": 1e7, "y": 0, "width": 1, "height": 1})")},
      {"a coordinate that is not finite", with_items(R"({"kind": "rect", "x": -1e400, "y": 0, "width": 1, "height": 1})")},
      {"a colour without #", with_items(R"({"kind": "rect", "x": 0, "y": 0, "width": 1, "height": 1, "fill": "ffffff"})")},
      {"a colour of five digits", with_items(R"({"kind": "rect", "x": 0, "y": 0, "width": 1, "height": 1, "fill": "#fffff"})")},
      {"a colour that is not hexadecimal", with_items(R"({"kind": "rect", "x": 0, "y": 0, "width": 1, "height": 1, "stroke": "#gg0000"})")},
      {"a negative line width", with_items(R"({"kind": "rect", "x": 0, "y": 0, "width": 1, "height": 1, "line_width": -2})")},
      {"a member of another kind", with_items(R"({"kind": "rect", "x": 0, "y": 0, "width": 1, "height": 1, "radius": 3})")},
      {"a path without points", with_items(R"({"kind": "path", "points": []})")},
      {"a point of three numbers", with_items(R"({"kind": "path", "points": [[1, 2, 3]]})")},
      {"a point that is a text", with_items(R"({"kind": "path", "points": [["1", 2]]})")},
      {"closed not a boolean", with_items(R"({"kind": "path", "points": [[1, 2]], "closed": 1})")},
      {"a wedge angle out of range", with_items(R"({"kind": "wedge", "cx": 1, "cy": 1, "radius": 1, "start": 0, "end": 9999})")},
      {"text not a text", with_items(R"({"kind": "text", "x": 1, "y": 1, "text": 5})")},
      {"text too long", with_items(R"({"kind": "text", "x": 1, "y": 1, "text": ")" + std::string(5000, 'a') + "\"}")},
      {"an unknown align", with_items(R"({"kind": "text", "x": 1, "y": 1, "text": "a", "align": "left"})")},
      {"a text size of 0", with_items(R"({"kind": "text", "x": 1, "y": 1, "text": "a", "size": 0})")},
      {"more than 100,000 items", many_rects(100001)},
      {"more than 100,000 points", with_items(R"({"kind": "path", "points": [)" + [] {
         std::string p;
         for (int i = 0; i < 100001; ++i) p += std::string(i ? "," : "") + "[1,2]";
         return p;
       }() + "]}")},
      {"larger than 16 MiB", with_items(R"({"kind": "text", "x": 1, "y": 1, "text": "a"})" +
                                        std::string(17 * 1024 * 1024, ' '))},
  };
  folder dir;
  std::string out = (dir.path / "never.svg").string();
  for (const row &r : rows) {
    vg::drawing d;
    std::string error;
    EXPECT_FALSE(vg::parse_drawing(r.json, &d, &error)) << r.what;
    EXPECT_FALSE(error.empty()) << r.what;
    std::string in = dir.write("in.json", r.json);
    error.clear();
    EXPECT_FALSE(vg::draw_description_file(in, "SVG", out, 96, &error)) << r.what;
    EXPECT_FALSE(error.empty()) << r.what;
    EXPECT_EQ(dir.count(), 1u) << r.what;
  }
  /* The most items a description may hold. */
  vg::drawing d;
  std::string error;
  EXPECT_TRUE(vg::parse_drawing(many_rects(100000), &d, &error)) << error;
}

TEST(Drawing, DrawingsAreWrittenInEachVectorAndRasterFormat) {
  folder dir;
  std::string in = dir.write("g.json", vg::drawing_json(sample()));
  struct row {
    const char *type;
    const char *file;
    const char *file_says;
  } rows[] = {
      {"PNG", "g.png", "PNG image data, 640 x 480, 8-bit/color RGB, non-interlaced"},
      {"svg", "g.svg", "SVG Scalable Vector Graphics image"},
      {"PDF", "g.pdf", "PDF document"},
      {"PS", "g.ps", "PostScript document text"},
      {"EPS", "g.eps", "type EPS"},
  };
  for (const row &r : rows) {
    std::string out = (dir.path / r.file).string();
    std::string error;
    EXPECT_TRUE(vg::draw_description_file(in, r.type, out, 150, &error)) << r.type << ": " << error;
    std::string described = run("file -b '" + out + "'");
    EXPECT_NE(described.find(r.file_says), std::string::npos) << r.type << ": " << described;
  }
  std::string png = (dir.path / "g.png").string();
  std::string check = run("pngcheck -v '" + png + "'");
  EXPECT_NE(check.find("No errors detected"), std::string::npos) << check;
  EXPECT_NE(check.find("(150 dpi)"), std::string::npos) << check;

  std::string svg = (dir.path / "g.svg").string();
  EXPECT_EQ(run("xmllint --noout '" + svg + "' 2>&1; echo $?"), "0");
  EXPECT_EQ(run("xmllint --xpath 'string(/*/@width)' '" + svg + "'"), "640px");
  EXPECT_EQ(run("xmllint --xpath 'string(/*/@height)' '" + svg + "'"), "480px");

  /* 640 x 480 pixels at 150 dpi: 307.2 x 230.4 points. */
  EXPECT_NE(read_file(dir.path / "g.pdf").find("/MediaBox [ 0 0 307.2 230.4 ]"), std::string::npos);
  EXPECT_NE(read_file(dir.path / "g.eps").find("%%BoundingBox: 0 0 308 231"), std::string::npos);
  EXPECT_NE(read_file(dir.path / "g.ps").find("%%Pages: 1"), std::string::npos);
  EXPECT_EQ(dir.count(), 1 + std::size(rows));
}

TEST(Drawing, OutputTypesItCannotDrawAreRefusedAndNothingIsWritten) {
  folder dir;
  std::string in = dir.write("g.json", vg::drawing_json(sample()));
  for (const char *type : {"EMF", "WMF", "PCL", "GIF", "", "PNGX"}) {
    std::string error;
    EXPECT_FALSE(vg::draw_description_file(in, type, (dir.path / "g.out").string(), 96, &error)) << type;
    EXPECT_NE(error.find("cannot be drawn"), std::string::npos) << type << ": " << error;
  }
  for (double dpi : {0.0, -96.0, 10001.0}) {
    std::string error;
    EXPECT_FALSE(vg::draw_description_file(in, "PDF", (dir.path / "g.out").string(), dpi, &error)) << dpi;
  }
  std::string error;
  EXPECT_FALSE(vg::draw_description_file((dir.path / "missing.json").string(), "SVG",
                                         (dir.path / "g.out").string(), 96, &error));
  EXPECT_FALSE(vg::draw_description_file(in, "SVG", (dir.path / "no" / "g.svg").string(), 96, &error));
  EXPECT_EQ(dir.count(), 1u);
}

}  // namespace
