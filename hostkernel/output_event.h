/*
 * One output event as the output layer receives it: its name, the event
 * variables and options it sets (by their slots in the positional name
 * tables of event_names.h), and the style element it is written in.
 */
#ifndef VEK_HOSTKERNEL_OUTPUT_EVENT_H
#define VEK_HOSTKERNEL_OUTPUT_EVENT_H

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace hk {

/* An integer item, a double item, a boolean item or a text item. */
using event_value = std::variant<int32_t, double, bool, std::string>;

struct event_setting {
  int32_t slot;
  event_value value;
};

struct output_event {
  std::string name;
  std::vector<event_setting> vars;      /* slots of event_variable_names */
  std::vector<event_setting> options;   /* slots of event_option_codes */
  std::string style;                    /* empty: none */

  void clear() {
    name.clear();
    vars.clear();
    options.clear();
    style.clear();
  }
};

}  // namespace hk

#endif
