/*
 * Turns JSON text into a report, checking as it goes and stopping at the first fault with a
 * message. Size and value count are checked on the raw text before a tree is built from it. The
 * report is gathered in a local object and moved to *out at the end, so a failure leaves *out as
 * it was. Afterwards there is at least one category and one series, and each series has one finite
 * value per category.
 */
#include "tools/tarnprint/report.h"

#include <cmath>

#include "hostkernel/json.h"
#include "tools/graphics/drawing.h"

namespace tarnprint {

namespace {

using hk::json::kind;
using hk::json::value;

// Returns false so that a check can set its message and leave the caller in one statement.
bool fail(std::string *error, std::string what) {
  *error = std::move(what);
  return false;
}

// Refuses unknown members instead of passing over them, so a misspelt "titel" is reported and does
// not just leave the chart without its title.
bool only(const value &object, std::initializer_list<std::string_view> allowed, const std::string &where,
          std::string *error) {
  for (const auto &member : object.members) {
    bool known = false;
    for (std::string_view a : allowed) known = known || member.first == a;
    if (!known) return fail(error, where + " has a member \"" + member.first + "\" that a report does not have");
  }
  return true;
}

}  // namespace

bool parse_report(std::string_view json, report *out, std::string *error) {
  // main's read_file already stops at this limit; the check here holds for text that comes from
  // elsewhere.
  if (json.size() > max_report_bytes) return fail(error, "the report is larger than 16 MiB");
  if (vg::json_value_bound(json) > max_values)
    return fail(error, "the report has more than " + std::to_string(max_values) + " values");
  value root;
  hk::json::parse_error e;
  if (!hk::json::parse(json, &root, &e, 8))
    return fail(error, "the report is not JSON (byte " + std::to_string(e.offset) + "): " + e.message);
  if (root.kind != kind::object) return fail(error, "the report is not a JSON object");
  if (!only(root, {"title", "categories", "series"}, "the report", error)) return false;

  report r;
  // The title may be left out; it then stays empty and the chart draws none.
  const value *title = root.find("title");
  if (title != nullptr) {
    if (title->kind != kind::string) return fail(error, "the report's \"title\" is not a text");
    r.title = title->text;
  }
  const value *categories = root.find("categories");
  if (categories == nullptr || categories->kind != kind::array)
    return fail(error, "the report's \"categories\" is not a list");
  if (categories->items.empty()) return fail(error, "the report has no categories");
  if (categories->items.size() > max_categories)
    return fail(error, "the report has more than " + std::to_string(max_categories) + " categories");
  // Categories are read before the series because their number is what each series' values are
  // counted against.
  for (const value &c : categories->items) {
    if (c.kind != kind::string) return fail(error, "a category is not a text");
    r.categories.push_back(c.text);
  }
  const value *list = root.find("series");
  if (list == nullptr || list->kind != kind::array) return fail(error, "the report's \"series\" is not a list");
  if (list->items.empty()) return fail(error, "the report has no series");
  if (list->items.size() > max_series)
    return fail(error, "the report has more than " + std::to_string(max_series) + " series");
  for (size_t i = 0; i < list->items.size(); ++i) {
    const value &s = list->items[i];
    std::string where = "series " + std::to_string(i + 1);
    if (s.kind != kind::object) return fail(error, where + " is not an object");
    if (!only(s, {"name", "values"}, where, error)) return false;
    series made;
    const value *name = s.find("name");
    // The name must be present but may be empty, in which case axes draws no series name.
    if (name == nullptr || name->kind != kind::string) return fail(error, where + " has no \"name\" text");
    made.name = name->text;
    const value *values = s.find("values");
    if (values == nullptr || values->kind != kind::array) return fail(error, where + " has no \"values\" list");
    if (values->items.size() != r.categories.size())
      return fail(error, where + " has " + std::to_string(values->items.size()) + " values for " +
                             std::to_string(r.categories.size()) + " categories");
    for (const value &v : values->items) {
      double d;
      if (v.kind == kind::integer)
        d = static_cast<double>(v.integer);
      else if (v.kind == kind::number)
        d = v.number;
      else
        return fail(error, where + " has a value that is not a number");
      // The bound of 1e300 leaves room for arithmetic on the values: the span from -1e300 to 1e300
      // is 2e300, still far below the largest double.
      if (!std::isfinite(d) || std::fabs(d) > 1e300) return fail(error, where + " has a value that is not finite");
      made.values.push_back(d);
    }
    // Series keep the order of the file, which is what lets an index pick one.
    r.series.push_back(std::move(made));
  }
  *out = std::move(r);
  return true;
}

}  // namespace tarnprint
