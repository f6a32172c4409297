/*
 * The event driver: runs a Lua tagset over output events.
 *
 * start() creates the output-data object (which makes the event output
 * object) and the tagset, a qel.luatagset object whose constructor gets the
 * output-data object as item 1 (and as its server, 2327); runs the tagset's
 * script as tagsets.NAME (3544) and gives it the body stream (5043).
 * dispatch() sends one event to the tagset (5036) with
 *   0  the event variables, event_variable_count positional items,
 *   1  the current option list, event_option_count positional items (no
 *      array when no option is set),
 *   1776 the event output object,
 *   1830 the style items: the event's own options, which every style the
 *        tagset pushes lays over the element's attributes (an empty list
 *        when the event has none, so that nothing of an earlier event
 *        carries over);
 * with the event's style element pushed for the length of the dispatch.
 * Lines of the other kinds are handed over as the output layer hands them:
 *   merge_options  5038, by 5041: {0, object} an AssociativeArray of the
 *                  line's names and values, in their order, ended after
 *   push_stream    5044, detach_stream 5045: {0, integer kind}; a kind
 *                  pushed before the tagset was given its stream is given
 *                  it first (5043, the stream writing KIND.out)
 *   event_object   the first line naming an event object creates it
 *                  (script.event: its name, then the tagset, which keeps
 *                  it and ends it); later ones find it again
 *   ask            5035 to the event object, or to the tagset when the line
 *                  names none: one query item per name (its id, type 5, so
 *                  that texts come back as texts and numbers as numbers);
 *                  each answer is written to the log as a note
 * finish() ends the tagset (4), then the output layer, closing the files.
 *
 * The lists live in the driver; the texts they point at are the event's,
 * and nothing of them is kept once dispatch() returns.
 */
#ifndef VEK_HOSTKERNEL_EVENT_DRIVER_H
#define VEK_HOSTKERNEL_EVENT_DRIVER_H

#include <array>
#include <map>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/item.h"
#include "host/status.h"
#include "hostkernel/classes/output_layer.h"
#include "hostkernel/event_names.h"
#include "hostkernel/output_event.h"
#include "hostkernel/session.h"

namespace hk {

struct output_data_state;
class event_output_state;

class event_driver {
 public:
  explicit event_driver(session &s) : session_(s) {}
  ~event_driver() { finish(); }
  event_driver(const event_driver &) = delete;
  event_driver &operator=(const event_driver &) = delete;

  /* Sets up the output layer and the tagset and runs tagsets.NAME; with
   * profile the run starts the line profiler, which then times do_event. */
  vek::status_t start(std::string_view tagset_name, bool profile = false);
  /* Dispatches one event, or hands the tagset what a line of another kind
   * holds; the tagset's status for it. */
  vek::status_t dispatch(const output_event &event);
  /* Ends the tagset and the output layer; safe to call twice. */
  void finish();

  void *tagset() const { return tagset_; }
  void *output_data() const { return output_data_; }
  void *event_output() const { return event_output_; }
  int64_t dispatched() const { return dispatched_; }
  int64_t failed() const { return failed_; }

 private:
  vek::status_t create_tagset();
  vek::status_t dispatch_event(const output_event &event);
  vek::status_t hand_values(uint32_t method, const std::vector<named_value> &values);
  vek::status_t hand_stream(uint32_t method, int32_t kind);
  vek::status_t event_object(const output_event &line);
  vek::status_t ask(void *object, const std::string &whose, const std::vector<std::string> &names);
  void build_variables(const output_event &event);
  void clear_variables(const output_event &event);
  void build_style_items(const output_event &event);

  session &session_;
  void *output_data_ = nullptr;
  void *event_output_ = nullptr;
  void *tagset_ = nullptr;
  /* The states of the output-data and event output objects, kept while
   * they live. */
  output_data_state *data_ = nullptr;
  event_output_state *out_ = nullptr;
  /* Between dispatches every item is zero. */
  std::array<vek::host_arg_item, event_variable_count> variables_{};
  /* The style items and their texts stay until the next event replaces
   * them: the tagset may keep the list between events. */
  std::vector<vek::host_arg_item> style_items_;
  std::vector<std::string> style_texts_;
  /* The kinds whose stream the driver gave the tagset. */
  std::array<bool, stream_kind_last + 1> attached_{};
  /* The event objects made so far, by name; the tagset owns them. */
  std::map<std::string, void *, std::less<>> event_objects_;
  int64_t dispatched_ = 0;
  int64_t failed_ = 0;
};

/* An event value as an item with an id; texts point at the value. */
vek::host_arg_item event_value_item(uint16_t id, const event_value &value);

}  // namespace hk

#endif
