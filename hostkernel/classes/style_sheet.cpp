/*
 * Looks up the style attributes of an element in a constant table of text rows. The first lookup
 * that reaches the map converts the rows, resolving each option name to its slot and grouping the
 * results by element; later lookups reuse that map. Callers receive a view into it, or an empty
 * one for an unknown element.
 */
#include "hostkernel/classes/style_sheet.h"

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "hostkernel/event_names.h"
#include "hostkernel/names.h"

namespace hk {

namespace {

struct sheet_line {
  const char *element;
  const char *option;
  const char *value;
};

const sheet_line sheet[] = {
    {"document", "font_face", "sans-serif"},
    {"document", "font_size", "10pt"},
    {"document", "foreground", "#000000"},
    {"document", "background", "#ffffff"},
    {"title", "font_size", "14pt"},
    {"title", "font_weight", "bold"},
    {"title", "just", "center"},
    {"table", "border_width", "1px"},
    {"table", "border_style", "solid"},
    {"table", "border_color", "#c0c0c0"},
    {"table", "border_collapse", "collapse"},
    {"table", "cellpadding", "4"},
    {"table", "cellspacing", "0"},
    {"header", "background", "#e8e8e8"},
    {"header", "font_weight", "bold"},
    {"header", "just", "center"},
    {"header", "vjust", "bottom"},
    {"rowheader", "background", "#f4f4f4"},
    {"rowheader", "font_weight", "bold"},
    {"rowheader", "just", "left"},
    {"data", "vjust", "top"},
    {"note", "font_style", "italic"},
    {"note", "font_size", "9pt"},
    {"note", "just", "left"},
    {"footer", "font_size", "9pt"},
    {"footer", "just", "center"},
};

const std::map<std::string, std::vector<style_attribute>, std::less<>> &elements() {
  // Built once and never changed afterwards, which keeps the spans handed out to callers valid.
  static const auto built = [] {
    std::map<std::string, std::vector<style_attribute>, std::less<>> m;
    for (const sheet_line &line : sheet) {
      int32_t id = name_id(line.option);
      // An option without a positive name id, or without a slot, is dropped silently, so its row
      // has no effect on the element.
      int32_t slot = id > 0 ? event_option_index(static_cast<uint32_t>(id)) : -1;
      if (slot >= 0) m[line.element].push_back({slot, line.value});
    }
    return m;
  }();
  return built;
}

}  // namespace

std::span<const style_attribute> style_element_attributes(std::string_view element) {
  char folded[32];
  // The longest element in the sheet, "rowheader", has nine characters, so a name over 32 cannot
  // match and never reaches the buffer. Only the requested name is folded; the sheet's own element
  // names must therefore be in lower case.
  if (element.size() > sizeof folded) return {};
  for (size_t i = 0; i < element.size(); ++i)
    folded[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(element[i])));
  auto it = elements().find(std::string_view(folded, element.size()));
  if (it == elements().end()) return {};
  return it->second;
}

}  // namespace hk
