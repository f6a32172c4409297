/*
 * The page a render writes: for each page a <div class="page"> with its
 * header, body and footer parts; regions and cells as nested <div>s with
 * their width, height, column options and style overrides as inline CSS
 * (a cell ends at the next cell or at its region's end); text lines as
 * <p class="STYLE">; images as <img src alt="">; page breaks as
 * <hr class="page">; replayed table, row, header and data events as
 * <table>, <tr>, <th> and <td>, other replayed events with a value as
 * <div>.  Every text and attribute is escaped.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_LAYOUT_OUTPUT_HTML_WRITER_H
#define VEK_HOSTKERNEL_CLASSES_LAYOUT_OUTPUT_HTML_WRITER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/item.h"
#include "hostkernel/output_event.h"

namespace hk {

enum class page_part { none, header, body, footer };

/* text with &, <, >, " and ' as entities and bytes that are not UTF-8 as
 * U+FFFD. */
void append_html_escaped(std::string &out, std::string_view text);
/* The inline CSS of a region's or a cell's items; empty for none. */
std::string inline_css(int32_t count, const vek::host_arg_item *items);

class html_writer {
 public:
  explicit html_writer(FILE *file) : file_(file) {}

  void begin(std::string_view title);
  void end();
  void page_begin(int64_t number);
  void page_end();
  void part(page_part p);
  page_part current_part() const { return part_; }
  /* Regions open in the current part. */
  int32_t depth() const { return static_cast<int32_t>(cell_open_.size()); }

  void region_start(std::string_view role, int32_t count, const vek::host_arg_item *items);
  void region_end();
  void cell(int32_t count, const vek::host_arg_item *items);
  void paragraph(std::string_view style, std::string_view text);
  void image(std::string_view source);
  void page_rule();
  void replayed(const output_event &event);
  /* Closes what replayed events left open. */
  void close_replay();

  /* Writes what is buffered; false when a write failed (then or before). */
  bool flush();

 private:
  void write(std::string_view text);
  void maybe_flush();

  FILE *file_;
  bool failed_ = false;
  std::string out_;
  page_part part_ = page_part::none;
  bool page_open_ = false;
  std::vector<bool> cell_open_;         /* per open region */
  std::vector<std::string> replay_open_;  /* closing tags */
};

}  // namespace hk

#endif
