/*
 * The trace of a render: a JSON line per event the layout sent
 * {"id": ID, "items": [...]}, per method call {"method": ID, "items": [...]}
 * and per replayed event {"replay": PATH, "event": NAME, "vars": {...}}.
 * An item is {"id": ID, "type": TYPE, "value": VALUE}: a dimension as its
 * text, a style object as its overrides, a list as its items.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_LAYOUT_OUTPUT_TRACE_WRITER_H
#define VEK_HOSTKERNEL_CLASSES_LAYOUT_OUTPUT_TRACE_WRITER_H

#include <cstdint>
#include <string>
#include <string_view>

#include "host/item.h"
#include "hostkernel/output_event.h"

namespace hk {

/* The JSON of an item list (continuations followed). */
void append_items_json(std::string &out, int32_t count, const vek::host_arg_item *items);
/* An item list as words " name=value" (the registry's names, values as
 * in JSON). */
std::string item_words(int32_t count, const vek::host_arg_item *items);
/* The value of an event setting as JSON. */
void append_event_value_json(std::string &out, const event_value &value);

std::string event_trace_line(uint32_t id, int32_t count, const vek::host_arg_item *items);
std::string method_trace_line(uint32_t method, int32_t count, const vek::host_arg_item *items);
std::string replay_trace_line(std::string_view path, const output_event &event);

}  // namespace hk

#endif
