/*
 * Method 5966: the description of a layout as events 6027 -- the layout
 * itself, then each node of the page-header, page-footer and root region
 * trees as a start and an end event, header and footer regions beside
 * their region or cell.
 */
#include "layout/describe.h"

#include <string>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "host/services.h"
#include "layout/layout_methods.h"
#include "layout/render.h"
#include "layout/render_ids.h"
#include "layout/render_methods.h"

namespace vek {

namespace {

// These limits count bytes, not characters, and all fit the 16-bit length of a text item.
constexpr size_t name_limit = 32;
constexpr size_t description_limit = 256;
constexpr size_t notes_limit = 500;

status_t describe_node(const layout_instance &l, layout_node *node);

// Lets callers pass a region pointer unchecked: a null one, or one of another kind, is skipped and
// counts as success.
status_t describe_beside(const layout_instance &l, layout_node *region, int32_t kind) {
  return region != nullptr && region->kind == kind ? describe_node(l, region) : status_ok;
}

// Sends the start event, then the children depth first, then the end event. A failure returns at
// once, so the nodes open at that point get no end event.
status_t describe_node(const layout_instance &l, layout_node *node) {
  host_arg_item start[3] = {item_int(item_node_kind, node->kind), item_int(item_describe_start, 1),
                            item_list(item_describe_items, node->items,
                                      static_cast<uint16_t>(node->item_count))};
  status_t status = send_event(l, layout_event_describe, 3, start);
  if (status_failed(status)) return status;
  // A region's header and footer both come after its start event and before its first child.
  if (node->kind == node_region) {
    status = describe_beside(l, node->header_region, node_header_region);
    if (!status_failed(status)) status = describe_beside(l, node->footer_region, node_footer_region);
    if (status_failed(status)) return status;
  }
  layout_node *child = node->first_child;
  // Stops at child_count or at the end of the list, whichever comes first.
  for (int32_t i = 0; child != nullptr && i < node->child_count; ++i, child = child->next) {
    bool cell = child->kind == node_cell;
    // For a cell the header comes before the cell's own start event and the footer after its end
    // event, so both lie outside the cell.
    if (cell) status = describe_beside(l, child->header_region, node_header_region);
    if (!status_failed(status)) status = describe_node(l, child);
    if (!status_failed(status) && cell)
      status = describe_beside(l, child->footer_region, node_footer_region);
    if (status_failed(status)) return status;
  }
  host_arg_item end[2] = {item_int(item_node_kind, node->kind), item_int(item_describe_end, 1)};
  return send_event(l, layout_event_describe, 2, end);
}

/* A text attribute of the layout object as a host string; absent when the
 * object has no such attribute. */
status_t own_text(void *object, uint16_t id, std::string *text, bool *present) {
  host_arg_item item = item_of(id, item_type_host_string);
  status_t status = get_attributes(object, 1, &item);
  *present = false;
  // A missing attribute is no failure: the text stays empty and *present false. Other errors go
  // back to the caller.
  if (status == status_no_such_attribute) return status_ok;
  if (status_failed(status)) return status;
  const char *chars = nullptr;
  int32_t length = 0;
  if (item.type == item_type_host_string && item.value.ptr != nullptr &&
      host_string_text(nullptr, item.value.ptr, &chars, &length) == status_ok && chars &&
      length > 0) {
    text->assign(chars, static_cast<size_t>(length));
    *present = true;
  }
  return status_ok;
}

// Describes the layout in one event, then its trees. The items point into texts, which must
// therefore live until send_event has returned.
status_t describe_layout(void *object, const layout_instance &l) {
  std::string texts[3];
  bool present[3] = {};
  const uint16_t ids[3] = {attr_name, item_description, item_describe_notes};
  const size_t limits[3] = {name_limit, description_limit, notes_limit};
  host_arg_item items[4] = {item_int(item_describe_start, 1)};
  int32_t count = 1;
  for (int i = 0; i < 3; ++i) {
    status_t status = own_text(object, ids[i], &texts[i], &present[i]);
    if (status_failed(status)) return status;
    // The cut is a view into the same string, so a separate copy is made before the assignment
    // replaces it.
    texts[i] = std::string(cut_at_character(texts[i], limits[i]));
    // The name is sent even when it is absent, as an empty text; the other two only when present.
    // With the start item that makes 2 to 4 items, which the array just holds.
    if (i == 0 || present[i])
      items[count++] = item_text(ids[i], texts[i].data(), static_cast<uint16_t>(texts[i].size()));
  }
  status_t status = send_event(l, layout_event_describe, count, items);
  // The page header and footer trees come before the root. The first failure, including one from
  // the event above, stops the rest.
  for (layout_node *tree : {l.page_header, l.page_footer, l.root}) {
    if (status_failed(status)) break;
    if (tree != nullptr) status = describe_node(l, tree);
  }
  return status;
}

}  // namespace

// Steps back from the limit until the first byte left out is not a continuation byte. With the
// bytes 61 62 C3 A9 and a limit of 3, text[3] is A9, so the end moves to 2 and the whole last
// character is dropped.
std::string_view cut_at_character(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  /* Back over continuation bytes to the start of the character cut. */
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

status_t layout_describe(void *object, method_binding *binding, int64_t, int64_t count,
                         host_arg_item *items) {
  render_call call{object, binding, layout_data(object, binding), {}};
  layout_instance &l = *call.layout;
  status_t status = status_ok;
  for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    // The loop cannot be left from inside the callback, so after a failure the remaining items are
    // passed over here.
    if (item.id != attr_output || item.type != item_type_object || status_failed(status)) return;
    l.caller = item.value.ptr;
    host_arg_item name = item_of(item_page_name, item_type_text);
    status = get_attributes(l.caller, 1, &name);
  });
  if (status_failed(status)) return status;
  status = render_begin(call);
  if (status_failed(status)) return status;
  // Once render_begin has succeeded, render_end is called even if describing failed, and it
  // receives that status.
  return render_end(call, describe_layout(object, l));
}

}  // namespace vek
