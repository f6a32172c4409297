/*
 * QEL.LAYOUTOUTPUT: the output object a layout delivers to (word 3 of its
 * output-delivery context).  It takes the layout's events
 * (host_output_event) and method 451, which brackets each page's render,
 * and the document manager's replays (a replay sink).
 *
 * Rendering, it writes DIR/trace.jsonl (trace_writer.h) and
 * DIR/layout.html (html_writer.h), each to a temporary name in DIR that
 * commit() renames once the render succeeded; discard() removes them.  A
 * page begins at the outermost 451: the output object renders the page's
 * header (5748) and, when the page has a byline, the by-group tree (431)
 * into it, then takes the body.  Right after the first region start of
 * the body it renders the current node's header region (6011) and right
 * before that region's end its footer region (6012), when the layout's
 * getters 6008 and 6009 say they exist.  The page-footer tree's region
 * (6013 = 65536) opens the page's footer.  _date_ shows the day given,
 * _pageno_ the page's number.
 *
 * Describing, it keeps the events 6027 it is given, in order.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_LAYOUT_OUTPUT_OUTPUT_OBJECT_H
#define VEK_HOSTKERNEL_CLASSES_LAYOUT_OUTPUT_OUTPUT_OBJECT_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/item.h"
#include "host/status.h"
#include "hostkernel/classes/document_store.h"
#include "hostkernel/classes/layout_output/html_writer.h"

namespace hk {

class session;

constexpr vek::status_t status_not_a_layout_output = vek::status_code(0x800010AAu);

/* One event 6027 as describe received it. */
struct described_event {
  int32_t kind = -1;                 /* 3124, or -1 for the layout's own event */
  bool start = false;                /* 440 */
  std::string json;                  /* the items as trace_writer writes them */
  std::vector<std::pair<uint16_t, std::string>> texts;   /* 138, 296, 5617 */
  std::string words;                 /* the node's items (621) as " name=value" words */
};

class layout_output : public replay_sink {
 public:
  enum class mode { render, describe };

  ~layout_output() override { discard(); }

  /* Render mode: opens the temporary files in dir. */
  bool open(const std::string &dir, std::string *error);
  void set_mode(mode m) { mode_ = m; }
  void set_layout(void *layout) { layout_ = layout; }
  void set_today(std::string today) { today_ = std::move(today); }
  /* Whether the page being rendered has a byline (431 is rendered then). */
  void set_byline(bool byline) { byline_ = byline; }

  vek::status_t event(uint32_t id, int32_t count, vek::host_arg_item *items);
  vek::status_t bracket(int32_t count, vek::host_arg_item *items);
  void replay_call(uint32_t method, int32_t count, const vek::host_arg_item *items) override;
  vek::status_t replayed(const document_entry &entry, const output_event &event) override;

  /* Ends the page, writes what is left and renames the files; false with
   * a message when anything could not be written (nothing is left then). */
  bool commit(std::string *error);
  void discard();

  const std::vector<described_event> &described() const { return described_; }
  int64_t pages() const { return page_; }

 private:
  void trace(const std::string &line);
  vek::status_t call_layout(uint32_t method);
  bool layout_says(uint16_t getter);
  vek::status_t begin_page(int32_t count, vek::host_arg_item *items);
  void text_event(int32_t count, vek::host_arg_item *items);

  mode mode_ = mode::render;
  void *layout_ = nullptr;
  std::string dir_, today_;
  std::string trace_temp_, html_temp_;
  FILE *trace_ = nullptr;
  FILE *html_file_ = nullptr;
  std::unique_ptr<html_writer> html_;
  bool write_failed_ = false;
  int32_t depth_ = 0;                /* outermost 451s open */
  int64_t page_ = 0;
  bool byline_ = false;
  bool root_header_done_ = false, root_footer_done_ = false;
  int32_t line_kind_ = 0;            /* 4119 of the line being written */
  std::string line_style_;           /* 380 of its 835 */
  std::vector<described_event> described_;
};

void define_layout_output(session &s);

vek::status_t make_layout_output(session &s, void **out);
layout_output *layout_output_of(void *object);

}  // namespace hk

#endif
