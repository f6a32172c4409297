/*
 * Parses a format text into a format_request, driven by a table that gives each format its name
 * and permitted options. The text is cut into words; the first selects the table entry and the
 * rest are checked against it. The request is handed over only when every word was accepted.
 */
#include "tools/vekpict/format_text.h"

#include <charconv>
#include <vector>

namespace vekpict {

namespace {

struct format_name {
  const char *name;
  picture_format format;
  std::vector<std::string_view> options;
};

const format_name formats[] = {
    {"JFIF", picture_format::jfif, {"X_DPI", "Y_DPI"}},
    {"PNG", picture_format::png, {"X_DPI", "Y_DPI"}},
    {"GIF", picture_format::gif, {}},
    {"TIFF", picture_format::tiff, {}},
    {"BMP", picture_format::bmp, {}},
    {"PDF", picture_format::pdf, {"DPI"}},
    {"PS", picture_format::ps, {"COMPRESS", "DPI"}},
    {"EPS", picture_format::eps, {"COMPRESS", "DPI"}},
};

// Splits at blanks only, and runs of them yield no empty words. The views point into text, which
// must outlive them.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// The whole text must be digits: "300" passes, while "300dpi", "+300", "0" and "10001" fail. As 0
// is refused, a 0 in the request still means not given.
bool resolution(std::string_view text, int *out) {
  int v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || v < 1 || v > 10000)
    return false;
  *out = v;
  return true;
}

}  // namespace

bool parse_format_text(std::string_view text, format_request *out, std::string *error) {
  std::vector<std::string_view> w = words(text);
  if (w.empty() || w[0].substr(0, 7) != "FORMAT=") {
    *error = "the format text does not begin with FORMAT=";
    return false;
  }
  std::string_view name = w[0].substr(7);
  const format_name *f = nullptr;
  // Names are compared exactly, so "FORMAT=png" is refused.
  for (const format_name &candidate : formats)
    if (name == candidate.name) f = &candidate;
  if (f == nullptr) {
    *error = "the format " + std::string(name) + " is not one the converter writes";
    return false;
  }
  format_request r;
  r.format = f->format;
  for (size_t i = 1; i < w.size(); ++i) {
    size_t eq = w[i].find('=');
    // Without a '=' the key is the whole word and the value is empty; the word is then refused
    // even if the key is known.
    std::string_view key = w[i].substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : w[i].substr(eq + 1);
    bool known = false;
    for (std::string_view o : f->options) known = known || o == key;
    bool ok = known && eq != std::string_view::npos;
    // RLE is the one accepted value; it is checked but not recorded in the request.
    if (ok && key == "COMPRESS") ok = value == "RLE";
    // A repeated option overwrites the earlier value, so the last one counts.
    if (ok && key == "X_DPI") ok = resolution(value, &r.x_dpi);
    if (ok && key == "Y_DPI") ok = resolution(value, &r.y_dpi);
    if (ok && key == "DPI") ok = resolution(value, &r.dpi);
    if (!ok) {
      *error = "the option " + std::string(w[i]) + " is not one the format " + f->name + " takes";
      return false;
    }
  }
  *out = r;
  return true;
}

}  // namespace vekpict
