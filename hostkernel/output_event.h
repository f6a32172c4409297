/*
 * One line of an event file as the output layer receives it.  Most lines
 * are output events: a name, the event variables and options they set (by
 * their slots in the positional name tables of event_names.h), and the
 * style element they are written in.  The other kinds ask the output layer
 * to hand the tagset something: options to merge or BY variables (names
 * and values in the order written), a stream kind to push or detach, an
 * event object to create, attributes to ask for.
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

struct named_value {
  std::string name;
  event_value value;
};

enum class line_kind : uint8_t {
  event,           /* name, vars, options, style */
  merge_options,   /* values */
  by_variables,    /* values */
  push_stream,     /* stream_kind */
  detach_stream,   /* stream_kind */
  event_object,    /* name (the object's), ask */
  ask,             /* ask: the tagset's attributes */
};

struct output_event {
  line_kind kind = line_kind::event;
  std::string name;
  std::vector<event_setting> vars;      /* slots of event_variable_names */
  std::vector<event_setting> options;   /* slots of event_option_codes */
  std::string style;                    /* empty: none */
  std::vector<named_value> values;
  int32_t stream_kind = 0;
  std::vector<std::string> ask;         /* attribute names */

  void clear() {
    kind = line_kind::event;
    name.clear();
    vars.clear();
    options.clear();
    style.clear();
    values.clear();
    stream_kind = 0;
    ask.clear();
  }
};

/* The key that gives a line its kind ("event", "merge_options", ...). */
const char *line_kind_key(line_kind kind);

}  // namespace hk

#endif
