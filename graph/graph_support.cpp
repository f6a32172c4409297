#include "graph/graph_support.h"

#include <cstring>
#include <string>

#include "frame/dispatch.h"
#include "frame/globals.h"
#include "frame/item_list.h"
#include "host/graph_services.h"
#include "host/services.h"
#include "script/host_pool.h"

namespace vek {

namespace {

constexpr uint32_t graph_block_flags = 0x2002;

}  // namespace

void trace_line(const uint8_t *options, const method_binding *binding, uint32_t id,
                const char *text) {
  if (options == nullptr || (*options & graph_option_trace) == 0) return;
  host_trace(binding ? binding->installer : nullptr, 0, id, "%s", text);
}

void timing_note(const graph_output_context *context, const char *event) {
  if (context == nullptr || context->options == nullptr ||
      (context->options->timing_flags & graph_timing_notes) == 0)
    return;
  char stamp[50];
  std::memset(stamp, ' ', sizeof stamp);
  if (status_failed(host_format_datetime(host_current_datetime(), "DATETIME", 19, 2, stamp,
                                         sizeof stamp)))
    return;
  host_log_printf(nullptr, "ZUB_TIMESTAMP: %*s %*s.", 19, stamp,
                  static_cast<int32_t>(std::strlen(event)), event);
}

status_t get_attributes(void *object, host_arg_item *items, int32_t count) {
  if (object == nullptr) return status_bad_request;
  return object_call_fixed(object, method_get_attributes, count, items);
}

status_t string_text(void *context, void *string, counted_text *out) {
  *out = {};
  if (string == nullptr) return status_ok;
  return host_string_text(context, string, &out->text, &out->length);
}

void *view_pool_allocate(void *view, int64_t size) {
  return pool_allocate(object_pool(view), size, graph_block_flags);
}

void view_pool_free(void *view, void *block, int64_t size) {
  if (block) pool_free(object_pool(view), block, size, 0);
}

void *graph_pool_allocate(int64_t size) {
  return pool_allocate(host_word(hv_graph_pool), size, graph_block_flags);
}

void graph_pool_free(void *block, int64_t size) {
  if (block) pool_free(host_word(hv_graph_pool), block, size, 0);
}

bool listed(std::string_view list, std::string_view needle) {
  return !needle.empty() && list.find(needle) != std::string_view::npos;
}

host_arg_item *find_last_item(host_arg_item *items, int32_t count, uint16_t id) {
  host_arg_item *found = nullptr;
  for_each_item(items, count, [&](host_arg_item &item) {
    if (item.id == id) found = &item;
  });
  return found;
}

status_t check_fits(std::string_view text, int32_t capacity, const char *what) {
  if (text.size() < static_cast<size_t>(capacity)) return status_ok;
  std::string length = std::to_string(text.size());
  std::string limit = std::to_string(capacity - 1);
  host_set_message_inserts(3, what, static_cast<int32_t>(std::strlen(what)), length.c_str(),
                           static_cast<int32_t>(length.size()), limit.c_str(),
                           static_cast<int32_t>(limit.size()));
  return status_graph_text_too_long;
}

}  // namespace vek
