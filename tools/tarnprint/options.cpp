/*
 * Reads the command line two arguments at a time, a name and its value, into a local options
 * object that starts with the defaults. Each name must be known, have a value and be new before
 * the value is checked and stored. After the loop the required options are looked for. *out is
 * written only on success or when help is asked for.
 */
#include "tools/tarnprint/options.h"

#include <charconv>
#include <set>

namespace tarnprint {

// The limits and defaults are written out here as plain text, so a change to max_side, max_dpi or
// the defaults in options needs the same change here.
const char usage_text[] =
    "Usage: TarnPrint.exe -report FILE -ve bar|line|pie -outfile PATH -outtype image|json\n"
    "                     [-kpiindex N] [-width PX] [-height PX] [-dpi N] [-locale NAME]\n"
    "                     [-section N] [-tsurl URL]\n"
    "\n"
    "Draws series N (from 1; default 1) of the JSON report FILE, an object\n"
    "{\"title\", \"categories\": [...], \"series\": [{\"name\", \"values\": [...]}]},\n"
    "as a bar, line or pie chart of PX x PX pixels (default 640 x 480, each 1 to\n"
    "16384) at N dots per inch (default 96, 1 to 2400; text sizes follow it).\n"
    "With -outtype image it writes PATH.png, with -outtype json the drawing's\n"
    "items to PATH.json; the file is written under a temporary name and then\n"
    "renamed.  Each option's value is the next argument, whatever it looks like.\n"
    "-locale, -section (a number from 1) and -tsurl are checked and accepted;\n"
    "they do not change the chart.\n"
    "\n"
    "Exit status: 0 written, 2 bad command line, 3 bad report or chart kind,\n"
    "4 the output could not be written.\n";

namespace {

// The whole text must be one number: "12px", "+5", " 5" and an empty text are refused, and so is
// one too large for an int. *out keeps its value on failure.
bool number(const std::string &text, int lo, int hi, int *out) {
  int v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || v < lo || v > hi)
    return false;
  *out = v;
  return true;
}

}  // namespace

bool parse_options(const std::vector<std::string> &arguments, options *out, std::string *error) {
  options o;
  std::set<std::string> seen;
  bool has_outtype = false;
  for (size_t i = 0; i < arguments.size(); i += 2) {
    const std::string &name = arguments[i];
    // Help counts only where a name is expected, and ends the parsing without a look at what
    // follows. In "-report --help" it is the file's name.
    if (name == "--help" || name == "-help") {
      o.help = true;
      *out = o;
      return true;
    }
    // Each name here needs its branch in the chain below; without one, its value would be accepted
    // and dropped, as ok starts out true.
    static const std::set<std::string> known = {"-report", "-ve",     "-kpiindex", "-outfile",
                                                "-outtype", "-width", "-height",   "-dpi",
                                                "-locale", "-section", "-tsurl"};
    if (known.count(name) == 0) {
      *error = "'" + name + "' is not an option";
      return false;
    }
    if (i + 1 >= arguments.size()) {
      *error = "the option " + name + " has no value";
      return false;
    }
    if (!seen.insert(name).second) {
      *error = "the option " + name + " is given twice";
      return false;
    }
    const std::string &value = arguments[i + 1];
    bool ok = true;
    if (name == "-report") o.report = value;
    else if (name == "-ve") o.ve = value;
    else if (name == "-outfile") o.outfile = value;
    else if (name == "-outtype") {
      has_outtype = true;
      ok = value == "image" || value == "json";
      o.json = value == "json";
    } else if (name == "-kpiindex") ok = number(value, 1, 1000000, &o.kpi_index);
    else if (name == "-width") ok = number(value, 1, max_side, &o.width);
    else if (name == "-height") ok = number(value, 1, max_side, &o.height);
    else if (name == "-dpi") ok = number(value, 1, max_dpi, &o.dpi);
    else if (name == "-section") ok = number(value, 1, 1000000, &o.section);
    else if (name == "-locale") o.locale = value;
    else if (name == "-tsurl") o.ts_url = value;
    if (!ok) {
      *error = "'" + value + "' is not a valid value of " + name;
      return false;
    }
  }
  // Names the first required option that is lacking. -ve need only be given: an empty value passes
  // here and is refused later by chart_kind_of, with the exit code for a bad report.
  const char *missing = o.report.empty()    ? "-report"
                        : seen.count("-ve") == 0 ? "-ve"
                        : o.outfile.empty() ? "-outfile"
                        : !has_outtype      ? "-outtype"
                                            : nullptr;
  if (missing != nullptr) {
    *error = std::string("the option ") + missing + " is missing or empty";
    return false;
  }
  *out = o;
  return true;
}

}  // namespace tarnprint
