/*
 * What vekplot's methods share: their statuses, trace lines and timing
 * notes, attribute requests, host strings and the pools of view objects.
 */
#ifndef VEK_GRAPH_GRAPH_SUPPORT_H
#define VEK_GRAPH_GRAPH_SUPPORT_H

#include <cstdint>
#include <string_view>

#include "host/graph.h"
#include "host/item.h"
#include "host/object.h"
#include "host/status.h"

namespace vek {

/* Notes: the callers go on. */
constexpr status_t status_graph_no_types = status_code(0x0012225Cu);
constexpr status_t status_graph_device_unsupported = status_code(0x0012225Du);
/* Failures. */
constexpr status_t status_graph_load_failed = status_code(0x80122018u);
constexpr status_t status_graph_temp_name = status_code(0x80122251u);
constexpr status_t status_graph_counter_full = status_code(0x80122252u);
constexpr status_t status_graph_not_creatable = status_code(0x801223F1u);
constexpr status_t status_graph_text_too_long = status_code(0x80122253u);
constexpr status_t status_graph_bad_geometry = status_code(0x80122254u);
constexpr status_t status_graph_bad_version = status_code(0x80122255u);
constexpr status_t status_graph_no_print_service = status_code(0x80122256u);
constexpr status_t status_graph_no_converter = status_code(0x80122257u);
constexpr status_t status_graph_short_reference = status_code(0x80122258u);
constexpr status_t status_graph_no_raster_path = status_code(0x80122259u);
constexpr status_t status_graph_picture_not_moved = status_code(0x8012225Au);
constexpr status_t status_launch_unavailable = status_code(0x803FC009u);
constexpr status_t status_launch_no_buffer = status_code(0x803FC002u);

/* Catalogue 580 messages. */
constexpr int32_t graph_catalogue = 580;
enum graph_message : int32_t {
  message_no_view_class = 388,
  message_name_cleaned = 600,
  message_no_types = 604,
  message_device_unsupported = 605,
  message_place_unusable = 715,
};

/* The buffers of names and paths (their NUL included). */
constexpr int32_t graph_text_buffer = 260;

/* "Entered." / "Exited." when bit value 1 of options is set. */
void trace_line(const uint8_t *options, const method_binding *binding, uint32_t id,
                const char *text);
inline void trace_entered(const uint8_t *options, const method_binding *binding, uint32_t id) {
  trace_line(options, binding, id, "Entered.");
}
inline void trace_exited(const uint8_t *options, const method_binding *binding, uint32_t id) {
  trace_line(options, binding, id, "Exited.");
}

/* "ZUB_TIMESTAMP: <now> <event>." when the context's options ask for it. */
void timing_note(const graph_output_context *context, const char *event);

/* A counted text. */
struct counted_text {
  const char *text = nullptr;
  int32_t length = 0;
  bool empty() const { return text == nullptr || length <= 0; }
  std::string_view view() const {
    return empty() ? std::string_view() : std::string_view(text, static_cast<size_t>(length));
  }
};
inline counted_text item_counted_text(const host_arg_item &item) {
  if (item_type_canonical(item.type) != item_type_text || item.pointer == nullptr) return {};
  return {static_cast<const char *>(item.pointer), item.value.counted.length};
}

/* Asks an object for attributes through its fixed method 2. */
status_t get_attributes(void *object, host_arg_item *items, int32_t count);
/* The text of a host string (through the view's text context). */
status_t string_text(void *context, void *string, counted_text *out);

/* The view record of a view object (its instance data). */
inline graph_view_record *view_record(void *view, const method_binding *binding) {
  return reinterpret_cast<graph_view_record *>(static_cast<char *>(view) +
                                               binding->installer->instance_offset);
}

/* Blocks of a view object's pool, and of the host vector's graph pool. */
void *view_pool_allocate(void *view, int64_t size);
void view_pool_free(void *view, void *block, int64_t size);
void *graph_pool_allocate(int64_t size);
void graph_pool_free(void *block, int64_t size);

/* True when needle occurs in list (a substring test). */
bool listed(std::string_view list, std::string_view needle);

/* The last item with id among items (continuations followed), or null. */
host_arg_item *find_last_item(host_arg_item *items, int32_t count, uint16_t id);

/* Refuses a text longer than capacity - 1 bytes (the NUL's place). */
status_t check_fits(std::string_view text, int32_t capacity, const char *what);

}  // namespace vek

#endif
