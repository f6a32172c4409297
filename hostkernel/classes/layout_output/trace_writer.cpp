/*
 * Turns item lists and replayed events into JSON text that is appended to a string the caller
 * owns. append_items and append_value call each other: the first walks a list, the second writes
 * one value and goes back to the first for a nested list, with the depth passed along as the
 * guard. The line builders at the end wrap that text in an object and close it with a newline, so
 * a trace can be read line by line. No state is kept between calls.
 */
#include "hostkernel/classes/layout_output/trace_writer.h"

#include <cmath>
#include <cstdio>

#include "frame/item_list.h"
#include "host/store_stream.h"
#include "hostkernel/classes/layout_output/json_text.h"
#include "hostkernel/classes/style_class.h"
#include "hostkernel/event_names.h"
#include "hostkernel/host_strings.h"
#include "hostkernel/names.h"

namespace hk {

namespace {

/* Lists inside lists are followed this deep, no deeper. */
constexpr int max_list_depth = 8;

// JSON has no spelling for NaN or infinity, hence null. Seventeen significant digits are enough to
// read the same double back, so 0.1 is written as 0.10000000000000001; the longest such text has
// 24 characters and fits the buffer.
void append_number(std::string &out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", d);
  out += text;
}

// The length comes from the item, so the text needs no terminator. The view points into the item's
// own text and must not outlive it.
std::string_view item_chars(const vek::host_arg_item &item) {
  const char *text = static_cast<const char *>(item.pointer);
  return text ? std::string_view(text, item.value.counted.length) : std::string_view();
}

void append_items(std::string &out, int32_t count, const vek::host_arg_item *items, int depth);

// Each branch must append exactly one JSON value, since the caller has already written the key; a
// type with no branch of its own therefore writes null.
void append_value(std::string &out, const vek::host_arg_item &item, int depth) {
  switch (vek::item_type_canonical(item.type)) {
    case vek::item_type_int: out += std::to_string(item.value.i); break;
    case vek::item_type_uint:
    case vek::item_type_uint_number: out += std::to_string(item.value.u); break;
    case vek::item_type_short: out += std::to_string(item.value.s); break;
    case vek::item_type_double: append_number(out, item.value.d); break;
    case vek::item_type_boolean: out += item.value.counted.boolean ? "true" : "false"; break;
    case vek::item_type_char:
      append_json_string(out, std::string_view(reinterpret_cast<const char *>(item.value.bytes), 1));
      break;
    case vek::item_type_text: append_json_string(out, item_chars(item)); break;
    // A missing record or text gives null here, while a text item without a pointer gives an empty
    // string.
    case vek::item_type_u64_ref: {
      auto d = static_cast<const vek::dimension_record *>(item.value.ptr);
      if (d && d->text)
        append_json_string(out, std::string_view(d->text, static_cast<size_t>(d->text_length)));
      else
        out += "null";
      break;
    }
    case vek::item_type_host_string: {
      auto s = static_cast<const host_string *>(item.value.ptr);
      if (s && s->text)
        append_json_string(out, std::string_view(s->text, static_cast<size_t>(s->length)));
      else
        out += "null";
      break;
    }
    case vek::item_type_object: {
      // Only a style object has entries to show. One with no overrides gives {}, an object without
      // entries gives null.
      const style_entries *entries = item.value.ptr ? style_entries_of(item.value.ptr) : nullptr;
      if (entries == nullptr) {
        out += "null";
        break;
      }
      out += '{';
      bool first = true;
      for (const auto &[name, value] : *entries) {
        if (!first) out += ", ";
        first = false;
        append_json_string(out, name);
        out += ": ";
        append_json_string(out, value);
      }
      out += '}';
      break;
    }
    case vek::item_type_list:
      // Items of the outermost list have depth 0, so eight levels of nested lists are written out
      // and a list found at depth 8 becomes null. This also ends the walk when a list contains
      // itself.
      if (depth >= max_list_depth) {
        out += "null";
      } else {
        append_items(out, item.value.counted.length,
                     static_cast<const vek::host_arg_item *>(item.pointer), depth + 1);
      }
      break;
    default: out += "null"; break;
  }
}

void append_items(std::string &out, int32_t count, const vek::host_arg_item *items, int depth) {
  out += '[';
  bool first = true;
  // The cast only satisfies the walker's signature; the items are read, not changed.
  vek::for_each_item(const_cast<vek::host_arg_item *>(items), count, [&](vek::host_arg_item &item) {
    if (!first) out += ", ";
    first = false;
    // The type is written as stored, although append_value picks its branch by the canonical type.
    out += "{\"id\": " + std::to_string(item.id) + ", \"type\": " + std::to_string(item.type) +
           ", \"value\": ";
    append_value(out, item, depth);
    out += '}';
  });
  out += ']';
}

}  // namespace

void append_items_json(std::string &out, int32_t count, const vek::host_arg_item *items) {
  append_items(out, count, items, 0);
}

std::string item_words(int32_t count, const vek::host_arg_item *items) {
  std::string out;
  vek::for_each_item(const_cast<vek::host_arg_item *>(items), count, [&](vek::host_arg_item &item) {
    std::string_view name = id_name(item.id);
    // Every item brings its own leading space, so the result can be appended directly to other
    // words. An id without a registered name falls back to its number: an int 7 under such an id
    // 138 gives " 138=7".
    out += ' ';
    out += name.empty() ? std::to_string(item.id) : std::string(name);
    out += '=';
    append_value(out, item, 0);
  });
  return out;
}

void append_event_value_json(std::string &out, const event_value &value) {
  // The alternatives are matched by exact type, so a bool is not written as 1. The last branch
  // throws for anything but a string, so a new alternative needs its own test before it.
  if (auto i = std::get_if<int32_t>(&value)) out += std::to_string(*i);
  else if (auto d = std::get_if<double>(&value)) append_number(out, *d);
  else if (auto b = std::get_if<bool>(&value)) out += *b ? "true" : "false";
  else append_json_string(out, std::get<std::string>(value));
}

std::string event_trace_line(uint32_t id, int32_t count, const vek::host_arg_item *items) {
  std::string out = "{\"id\": " + std::to_string(id) + ", \"items\": ";
  append_items_json(out, count, items);
  out += "}\n";
  return out;
}

std::string method_trace_line(uint32_t method, int32_t count, const vek::host_arg_item *items) {
  std::string out = "{\"method\": " + std::to_string(method) + ", \"items\": ";
  append_items_json(out, count, items);
  out += "}\n";
  return out;
}

std::string replay_trace_line(std::string_view path, const output_event &event) {
  std::string out = "{\"replay\": ";
  append_json_string(out, path);
  out += ", \"event\": ";
  append_json_string(out, event.name);
  out += ", \"vars\": {";
  bool first = true;
  for (const event_setting &v : event.vars) {
    if (!first) out += ", ";
    first = false;
    // The slot is used directly as an index and must lie within event_variable_names.
    append_json_string(out, event_variable_names[static_cast<size_t>(v.slot)]);
    out += ": ";
    append_event_value_json(out, v.value);
  }
  out += "}}\n";
  return out;
}

}  // namespace hk
