/*
 * QEL.EVENTOUTPUT: the event output object.
 *
 * It holds the option list of the event being dispatched and a stack of
 * styles over it.  The list is positional, one item per slot of
 * event_option_codes, and owns its texts.  A push (803: 380 the style
 * element; in its continuation, the style items, whose items with option
 * ids set those options) starts from the current list, lays the element's
 * attributes from the style sheet over it and then the style items; a pop (804)
 * goes back to the list below.  Attribute 2479 (asked for with type 7)
 * answers the address of the current list.  Every list answered during a
 * dispatch stays valid until the dispatch ends, whatever is pushed and
 * popped meanwhile; a pop below what the dispatch began with is refused.
 *
 * Also: 7101 write (one text item) writes the body stream, so the object
 * can stand in as the body stream; 5042 answers the current style element
 * in item 0 (an empty text when none).
 */
#ifndef VEK_HOSTKERNEL_CLASSES_EVENT_OUTPUT_H
#define VEK_HOSTKERNEL_CLASSES_EVENT_OUTPUT_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/item.h"
#include "host/status.h"
#include "hostkernel/event_names.h"

namespace hk {

struct output_data_state;

class option_list {
 public:
  /* Clearing and copying touch only the slots that are set. */
  void clear();
  void copy_from(const option_list &other);
  /* Sets the slot from an item's value (texts are copied); items of types
   * that carry no plain value are not kept (false). */
  bool set(int32_t slot, const vek::host_arg_item &item);
  void set_text(int32_t slot, std::string_view text);

  vek::host_arg_item *items() { return items_.data(); }
  const vek::host_arg_item &item(int32_t slot) const { return items_[slot]; }
  bool empty() const { return used_.empty(); }
  std::string style;

 private:
  vek::host_arg_item &mark(int32_t slot);

  std::array<vek::host_arg_item, event_option_count> items_{};
  std::array<std::string, event_option_count> texts_;
  std::array<bool, event_option_count> set_{};
  std::vector<int16_t> used_;            /* the slots that are set */
};

class event_output_state {
 public:
  event_output_state();

  /* Starts an event: the base list from option items (matched by id). */
  void begin(const vek::host_arg_item *options, int32_t count);
  /* Pushes a style element; then lays the option items of items over it.
   * With keep, the pushed style belongs to the dispatch: pops cannot take
   * it away. */
  vek::status_t push(std::string_view style, vek::host_arg_item *items, int32_t count, bool keep);
  vek::status_t pop();
  /* Ends the event: every list goes back for reuse. */
  void end();

  vek::host_arg_item *current() { return stack_.back()->items(); }
  const std::string &current_style() const { return stack_.back()->style; }
  int32_t depth() const { return static_cast<int32_t>(stack_.size()) - 1; }

  void *output_data = nullptr;
  output_data_state *owner = nullptr;    /* output_data's state */

  /* True when no option of the current list is set. */
  bool current_is_empty() const { return stack_.back()->empty(); }

 private:
  std::unique_ptr<option_list> take_spare();

  std::vector<std::unique_ptr<option_list>> stack_;
  std::vector<std::unique_ptr<option_list>> retired_;  /* popped, still valid */
  std::vector<std::unique_ptr<option_list>> spare_;
  size_t floor_ = 1;
};

event_output_state *event_output_of(void *object);

/* Creates an event output object for an output-data object. */
vek::status_t make_event_output(void *output_data, void **object);

}  // namespace hk

#endif
