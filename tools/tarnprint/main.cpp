/*
 * TarnPrint.exe, the print service: draws one series of a JSON report as a
 * chart, written as a PNG picture or as the drawing's JSON items.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/graphics/drawing.h"
#include "tools/graphics/output_file.h"
#include "tools/graphics/render.h"
#include "tools/tarnprint/chart.h"
#include "tools/tarnprint/options.h"
#include "tools/tarnprint/report.h"

namespace {

constexpr const char *program = "TarnPrint.exe";

enum exit_code { exit_written = 0, exit_usage = 2, exit_bad_report = 3, exit_output = 4 };

int failed(int code, const std::string &why) {
  std::fprintf(stderr, "%s: %s\n", program, why.c_str());
  return code;
}

/* The whole file, when it is at most limit bytes. */
bool read_file(const std::string &path, size_t limit, std::string *out, std::string *error) {
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *error = "the report " + path + " cannot be read: " + std::strerror(errno);
    return false;
  }
  std::string data;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    data.append(chunk, n);
    if (data.size() > limit) {
      std::fclose(f);
      *error = "the report " + path + " is larger than 16 MiB";
      return false;
    }
  }
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) {
    *error = "the report " + path + " cannot be read";
    return false;
  }
  *out = std::move(data);
  return true;
}

bool write_text(const std::string &path, const std::string &text, std::string *error) {
  vg::output_file file(path);
  std::FILE *out = file.open(error);
  if (out == nullptr) return false;
  std::fwrite(text.data(), 1, text.size(), out);
  return file.commit(error);
}

}  // namespace

/* fontconfig keeps its configuration until the process ends, as cairo's
 * text drawing leaves it: not a leak of ours (read only by the leak
 * sanitizer). */
extern "C" [[gnu::visibility("default"), gnu::used]] const char *__lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

int main(int argc, char **argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  tarnprint::options o;
  std::string error;
  if (!tarnprint::parse_options(arguments, &o, &error))
    return failed(exit_usage, error + "\n" + tarnprint::usage_text);
  if (o.help) {
    std::fputs(tarnprint::usage_text, stdout);
    return exit_written;
  }

  tarnprint::chart_kind kind;
  if (!tarnprint::chart_kind_of(o.ve, &kind))
    return failed(exit_bad_report, "'" + o.ve + "' is not a chart kind: bar, line or pie");
  std::string text;
  tarnprint::report report;
  if (!read_file(o.report, tarnprint::max_report_bytes, &text, &error) ||
      !tarnprint::parse_report(text, &report, &error))
    return failed(exit_bad_report, error);
  vg::drawing drawing;
  if (!tarnprint::chart_drawing(report, static_cast<size_t>(o.kpi_index - 1), kind, o.width,
                                o.height, o.dpi, &drawing, &error))
    return failed(exit_bad_report, error);

  bool written = o.json ? write_text(o.outfile + ".json", vg::drawing_json(drawing), &error)
                        : vg::write_drawing(drawing, vg::output_format::png, o.outfile + ".png",
                                            o.dpi, &error);
  if (!written) return failed(exit_output, error);
  return exit_written;
}
