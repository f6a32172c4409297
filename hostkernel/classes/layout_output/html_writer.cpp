/*
 * Turns a layout's calls into an HTML page: the calls append markup to out_, which goes to file_
 * in large blocks. begin() comes first, then pages holding parts, regions, cells and paragraphs,
 * then end() and a flush() for what is still buffered. page_open_, part_, cell_open_ and
 * replay_open_ record which elements are open, so the right closing tags can be written later.
 * replayed() builds tables from output events, and calls such as paragraph() or cell() close what
 * those left open.
 */
#include "hostkernel/classes/layout_output/html_writer.h"

#include <cctype>

#include "frame/item_list.h"
#include "host/store_stream.h"
#include "hostkernel/classes/layout_output/json_text.h"
#include "hostkernel/classes/style_class.h"
#include "hostkernel/event_names.h"

namespace hk {

namespace {

// 65536 bytes. The size is tested after appending, so a block written to the file can be longer.
constexpr size_t flush_size = 1 << 16;

// The class names here have to match those the methods below write. The class^= selectors test how
// the attribute starts, so a style named SystemTitle2 is centered as well.
constexpr std::string_view page_styles =
    "<style>\n"
    "body{font-family:sans-serif;margin:1em}\n"
    ".page{margin:0 auto;max-width:60em}\n"
    ".header,.footer{color:#333}\n"
    ".region{margin:0.25em 0}\n"
    ".cell{padding:0.25em}\n"
    "p{margin:0.2em 0}\n"
    ".SystemTitle{font-size:1.4em;font-weight:bold;text-align:center}\n"
    "[class^=SystemTitle]{text-align:center}\n"
    "[class^=SystemFooter]{font-size:0.85em;text-align:center}\n"
    ".Byline{font-style:italic}\n"
    ".BodyDate,.PageNo{font-size:0.85em;text-align:right}\n"
    "hr.page{break-after:page}\n"
    "table{border-collapse:collapse;margin:0.5em 0}\n"
    "th,td{border:1px solid #999;padding:0.2em 0.6em}\n"
    "th{background:#eee}\n"
    "</style>\n";

// The length comes from the item, so the text needs no terminating NUL; a null pointer gives an
// empty view.
std::string_view item_chars(const vek::host_arg_item &item) {
  const char *text = static_cast<const char *>(item.pointer);
  return text ? std::string_view(text, item.value.counted.length) : std::string_view();
}

/* A dimension item's text: a text item's, or a converted dimension's. */
std::string_view dimension_text(const vek::host_arg_item &item) {
  if (vek::item_type_canonical(item.type) == vek::item_type_text) return item_chars(item);
  if (item.type == vek::item_type_u64_ref && item.value.ptr) {
    auto d = static_cast<const vek::dimension_record *>(item.value.ptr);
    if (d->text) return std::string_view(d->text, static_cast<size_t>(d->text_length));
  }
  return {};
}

/* A dimension as a CSS length: a number, then one of the layout's units;
 * empty for anything else. */
std::string css_length(std::string_view text) {
  // " 1.5 IN " becomes "1.5in" and "50 pct" becomes "50%". "-5px" gives an empty result, because
  // no digit or dot stands where the number should start.
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t start = i;
  bool dot = false;
  // A second dot ends the number and falls into the unit, so "1.2.3" is refused as having an
  // unknown unit.
  while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || (text[i] == '.' && !dot))) {
    dot = dot || text[i] == '.';
    ++i;
  }
  if (i == start) return {};
  std::string number(text.substr(start, i - start));
  while (i < text.size() && text[i] == ' ') ++i;
  std::string unit;
  for (char c : text.substr(i)) unit += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!unit.empty() && unit.back() == ' ') unit.pop_back();
  // A number without a unit counts as pixels.
  if (unit.empty() || unit == "px" || unit == "spx$") return number + "px";
  if (unit == "%" || unit == "pct") return number + "%";
  if (unit == "pt" || unit == "in" || unit == "cm" || unit == "mm") return number + unit;
  return {};
}

// *value is written only when the result is true.
bool integer_item(const vek::host_arg_item &item, int32_t *value) {
  if (vek::item_type_canonical(item.type) != vek::item_type_int) return false;
  *value = item.value.i;
  return true;
}

/* A style override as a CSS declaration, when its name and value are
 * plain enough to stand in an inline style. */
bool css_declaration(std::string_view name, std::string_view value, std::string *out) {
  // FONT_SIZE with the value 12pt gives "font-size:12pt". *out is left alone when the result is
  // false.
  if (name.empty() || value.empty()) return false;
  std::string property;
  for (char c : name) {
    if (c == '_') c = '-';
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    property += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // The accepted characters leave out the semicolon, the colon and quotes, so a value cannot end
  // its declaration and begin another.
  for (char c : value)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || std::string_view(" #%.,-+()").find(c) != std::string_view::npos))
      return false;
  *out = property + ":" + std::string(value);
  return true;
}

void add(std::string &css, const std::string &declaration) {
  if (!css.empty()) css += ';';
  css += declaration;
}

std::string value_text(const event_value &value) {
  if (auto i = std::get_if<int32_t>(&value)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&value)) {
    char text[32];
    // Fifteen significant digits print 0.1 as 0.1 and not as its longer binary expansion; the
    // longest such text fits well within 32 bytes.
    std::snprintf(text, sizeof text, "%.15g", *d);
    return text;
  }
  if (auto b = std::get_if<bool>(&value)) return *b ? "true" : "false";
  // The string has to be the only alternative left: std::get throws if the value holds any other
  // type.
  return std::get<std::string>(value);
}

// Returns the first setting of the slot, or null if the event has none. The pointer leads into the
// event and is good only as long as the event is.
const event_value *variable(const output_event &event, int32_t slot) {
  for (const event_setting &v : event.vars)
    if (v.slot == slot) return &v.value;
  return nullptr;
}

}  // namespace

// Works for element text and for quoted attribute values, as both kinds of quote are escaped. The
// continue statements belong to the for loop and skip the byte checks below the switch.
void append_html_escaped(std::string &out, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; ++i; continue;
      case '<': out += "&lt;"; ++i; continue;
      case '>': out += "&gt;"; ++i; continue;
      case '"': out += "&quot;"; ++i; continue;
      case '\'': out += "&#39;"; ++i; continue;
      default: break;
    }
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      // Control characters other than newline and tab, a carriage return included, become the
      // replacement character.
      if (u < 0x20 && c != '\n' && c != '\t') out += "&#xFFFD;";
      else out += c;
      ++i;
    } else if (size_t n = utf8_character_length(text, i)) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      // Only the one byte is replaced, so reading resumes at the next byte and valid text after a
      // bad byte survives.
      out += "&#xFFFD;";
      ++i;
    }
  }
}

// Collects the declarations in item order, but keeps the column and row tracks apart until the
// end, because several items can contribute to one track list. Items with an unknown id or an
// unusable value add nothing.
std::string inline_css(int32_t count, const vek::host_arg_item *items) {
  std::string css, columns, rows;
  // The cast only satisfies for_each_item; the lambda does not change the items.
  vek::for_each_item(const_cast<vek::host_arg_item *>(items), count, [&](vek::host_arg_item &item) {
    int32_t n = 0;
    std::string length, declaration;
    switch (item.id) {
      case 278: /* WIDTH */
        if (!(length = css_length(dimension_text(item))).empty()) add(css, "width:" + length);
        break;
      case 924: /* HEIGHT */
        if (!(length = css_length(dimension_text(item))).empty()) add(css, "height:" + length);
        break;
      case 373: /* COLUMNS */
        // A count is a fallback for explicit widths and is ignored once there is a track list.
        // COLUMNS 3 alone gives repeat(3,1fr).
        if (integer_item(item, &n) && n > 0 && n <= 1000 && columns.empty())
          columns = "repeat(" + std::to_string(n) + ",1fr)";
        break;
      case 2352: /* ROWS */
        if (integer_item(item, &n) && n > 0 && n <= 1000 && rows.empty())
          rows = "repeat(" + std::to_string(n) + ",auto)";
        break;
      case 3110: /* COLUMN_WIDTHS */
        if (!(length = css_length(dimension_text(item))).empty()) {
          // The first explicit width throws away a list made from a count; later widths are
          // appended. COLUMNS 2 followed by widths 100px and 50% gives "100px 50%", and so does
          // the reverse order.
          if (columns.rfind("repeat", 0) == 0) columns.clear();
          columns += (columns.empty() ? "" : " ") + length;
        }
        break;
      case 3109: /* ROW_HEIGHTS */
        if (!(length = css_length(dimension_text(item))).empty()) {
          if (rows.rfind("repeat", 0) == 0) rows.clear();
          rows += (rows.empty() ? "" : " ") + length;
        }
        break;
      case 3108: /* COLUMN_GUTTER */
        if (!(length = css_length(dimension_text(item))).empty()) add(css, "column-gap:" + length);
        break;
      case 3107: /* ROW_GUTTER */
        if (!(length = css_length(dimension_text(item))).empty()) add(css, "row-gap:" + length);
        break;
      case 376: /* COLUMN */
        if (integer_item(item, &n) && n > 0) add(css, "grid-column-start:" + std::to_string(n));
        break;
      case 1371: /* ROW */
        if (integer_item(item, &n) && n > 0) add(css, "grid-row-start:" + std::to_string(n));
        break;
      case 842: /* COLUMN_SPAN */
        if (integer_item(item, &n) && n > 0) add(css, "grid-column-end:span " + std::to_string(n));
        break;
      case 843: /* ROW_SPAN */
        if (integer_item(item, &n) && n > 0) add(css, "grid-row-end:span " + std::to_string(n));
        break;
      case 1830: /* style overrides */
        if (item.type == vek::item_type_object && item.value.ptr)
          if (const style_entries *entries = style_entries_of(item.value.ptr))
            for (const auto &[name, value] : *entries)
              if (css_declaration(name, value, &declaration)) add(css, declaration);
        break;
      default: break;
    }
  });
  std::string grid;
  if (!columns.empty() || !rows.empty()) {
    grid = "display:grid";
    if (!columns.empty()) grid += ";grid-template-columns:" + columns;
    if (!rows.empty()) grid += ";grid-template-rows:" + rows;
  }
  // The grid goes in front, so a style override of the same property comes later in the attribute
  // and wins. Two columns and a width of 50% give
  // "display:grid;grid-template-columns:repeat(2,1fr);width:50%".
  if (!grid.empty()) css = css.empty() ? grid : grid + ";" + css;
  return css;
}

// Takes finished markup and does not escape it; text from outside has to go through
// append_html_escaped first.
void html_writer::write(std::string_view text) {
  out_.append(text);
  maybe_flush();
}

void html_writer::maybe_flush() {
  if (out_.size() >= flush_size) flush();
}

// A short write sets failed_, and from then on text is dropped instead of written. The buffer is
// emptied either way, so it does not keep growing after a failure, and the result tells whether
// all went well so far.
bool html_writer::flush() {
  if (!out_.empty() && !failed_) {
    if (std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size()) failed_ = true;
  }
  out_.clear();
  return !failed_;
}

void html_writer::begin(std::string_view title) {
  out_ += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  append_html_escaped(out_, title);
  out_ += "</title>\n";
  out_ += page_styles;
  out_ += "</head>\n<body>\n";
}

// A tail shorter than flush_size stays in out_ until flush() is called.
void html_writer::end() {
  page_end();
  write("</body>\n</html>\n");
}

// Ends a page that is still open, so pages never nest. The rule is written from page 2 on, and the
// id of page 2 is page2.
void html_writer::page_begin(int64_t number) {
  page_end();
  if (number > 1) out_ += "<hr class=\"page\">\n";
  out_ += "<div class=\"page\" id=\"page" + std::to_string(number) + "\">\n";
  page_open_ = true;
}

void html_writer::page_end() {
  if (!page_open_) return;
  // Closes the current part with its regions and cells before the page's own element.
  part(page_part::none);
  write("</div>\n");
  page_open_ = false;
}

void html_writer::part(page_part p) {
  // Asking for the current part again changes nothing, so its open regions stay open.
  if (p == part_) return;
  close_replay();
  while (!cell_open_.empty()) region_end();
  if (part_ != page_part::none) out_ += "</div>\n";
  part_ = p;
  // Indexed by the value of page_part, so the order here has to follow the enumeration.
  static const char *names[] = {"", "header", "body", "footer"};
  if (p != page_part::none) out_ += std::string("<div class=\"") + names[static_cast<int>(p)] + "\">\n";
  maybe_flush();
}

void html_writer::region_start(std::string_view role, int32_t count,
                               const vek::host_arg_item *items) {
  close_replay();
  std::string css = inline_css(count, items);
  /* A region's header and footer regions take its whole width. */
  if (role == "header-region" || role == "footer-region")
    css = css.empty() ? "grid-column:1/-1" : "grid-column:1/-1;" + css;
  out_ += "<div class=\"region";
  if (!role.empty()) {
    out_ += ' ';
    append_html_escaped(out_, role);
  }
  out_ += '"';
  if (!css.empty()) {
    out_ += " style=\"";
    append_html_escaped(out_, css);
    out_ += '"';
  }
  out_ += ">\n";
  // One entry per open region, telling whether a cell is open in it. A region begun inside a cell
  // gets its own entry, and the outer cell stays open.
  cell_open_.push_back(false);
  maybe_flush();
}

void html_writer::region_end() {
  close_replay();
  // A surplus call writes no closing tag.
  if (cell_open_.empty()) return;
  if (cell_open_.back()) out_ += "</div>\n";
  cell_open_.pop_back();
  write("</div>\n");
}

void html_writer::cell(int32_t count, const vek::host_arg_item *items) {
  close_replay();
  // Cells of a region are siblings: a new one ends the one before it, which is why there is no
  // call to end a cell.
  if (!cell_open_.empty() && cell_open_.back()) out_ += "</div>\n";
  std::string css = inline_css(count, items);
  out_ += "<div class=\"cell\"";
  if (!css.empty()) {
    out_ += " style=\"";
    append_html_escaped(out_, css);
    out_ += '"';
  }
  out_ += ">\n";
  if (!cell_open_.empty()) cell_open_.back() = true;
  else cell_open_.push_back(true);
  maybe_flush();
}

void html_writer::paragraph(std::string_view style, std::string_view text) {
  close_replay();
  out_ += "<p";
  if (!style.empty()) {
    out_ += " class=\"";
    append_html_escaped(out_, style);
    out_ += '"';
  }
  out_ += '>';
  append_html_escaped(out_, text);
  write("</p>\n");
}

void html_writer::image(std::string_view source) {
  close_replay();
  out_ += "<img src=\"";
  append_html_escaped(out_, source);
  write("\" alt=\"\">\n");
}

void html_writer::page_rule() {
  // The rule's class carries break-after:page in the style sheet, so print breaks the page here.
  close_replay();
  write("<hr class=\"page\">\n");
}

// Does not call close_replay() itself, since a table is spread over several events and has to stay
// open between them.
void html_writer::replayed(const output_event &event) {
  static const int32_t state_slot = event_variable_index("state");
  static const int32_t value_slot = event_variable_index("value");
  const event_value *state = variable(event, state_slot);
  const event_value *value = variable(event, value_slot);
  std::string_view s = state && std::holds_alternative<std::string>(*state)
                           ? std::string_view(std::get<std::string>(*state))
                           : std::string_view();
  auto open_close = [&](const char *tag) {
    if (s == "start") {
      out_ += std::string("<") + tag + ">\n";
      replay_open_.push_back(std::string("</") + tag + ">\n");
    } else if (s == "end" || s == "finish") {
      std::string closing = std::string("</") + tag + ">\n";
      /* Close up to the matching tag, if one is open. */
      for (size_t i = replay_open_.size(); i > 0; --i)
        if (replay_open_[i - 1] == closing) {
          // Closes the elements inside the matching one too: if a table ends while a row is open,
          // the row is closed first, then the table. An end without a matching start writes
          // nothing.
          while (replay_open_.size() >= i) {
            out_ += replay_open_.back();
            replay_open_.pop_back();
          }
          break;
        }
    }
  };
  if (event.name == "table") {
    open_close("table");
  } else if (event.name == "row") {
    open_close("tr");
  } else if (event.name == "header" || event.name == "data") {
    const char *tag = event.name == "header" ? "th" : "td";
    out_ += std::string("<") + tag + ">";
    // A missing value still gives an empty cell, which keeps the columns of the row aligned.
    if (value) append_html_escaped(out_, value_text(*value));
    out_ += std::string("</") + tag + ">\n";
  } else if (value) {
    out_ += "<div class=\"";
    append_html_escaped(out_, event.name);
    out_ += "\">";
    append_html_escaped(out_, value_text(*value));
    out_ += "</div>\n";
  }
  maybe_flush();
}

// Closes from the innermost element outwards; does nothing when none is open.
void html_writer::close_replay() {
  while (!replay_open_.empty()) {
    out_ += replay_open_.back();
    replay_open_.pop_back();
  }
}

}  // namespace hk
