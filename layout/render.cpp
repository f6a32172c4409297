/*
 * The render methods of TEMPLATE.LAYOUT: 788 the page's body (the root
 * region tree, then the page-footer tree), 5748 and 5749 the page-header
 * and page-footer trees, 6011 and 6012 the header and footer regions of
 * the current node, 431 the by-group tree; and the walk they share.
 */
#include "layout/render.h"

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "host/services.h"
#include "layout/layout_methods.h"
#include "layout/render_ids.h"
#include "layout/render_methods.h"

namespace vek {

namespace {

// Turns the trees of a layout into events on its output object. Each render method takes a tree
// from the instance and runs walk_node over it between render_begin and render_end. Those two
// share render_depth in the instance, so that nested renders send a single begin and end bracket.
// The instance also supplies the caller object, the output object and the current node that text
// lookup depends on. Once render_begin has succeeded, render_end has to run on every path, or the
// depth stays raised.
constexpr status_t status_no_output_object = status_code(0x80122001u);

/* The attributes set on the caller before a tree other than the body. */
status_t mark_caller(render_call &call, bool page_header) {
  host_arg_item items[4] = {item_int(item_rendering, 1), item_int(item_row_index, 0),
                            item_int(item_column_index, 0), item_int(item_page_header, 1)};
  // The page header item is last in the array, so a count of 3 leaves it out for the other trees.
  return set_attributes(call.layout->caller, page_header ? 4 : 3, items);
}

/* Makes root current, walks it and puts the current node back after a
 * walk that succeeded. */
status_t walk_as_current(render_call &call, layout_node *root) {
  layout_instance &l = *call.layout;
  layout_node *saved = l.current;
  // variable_value looks at the kind of the current node to choose between page and body style, so
  // the root of the tree must be current during the walk.
  l.current = root;
  status_t status = walk_node(call, root);
  if (!status_failed(status)) l.current = saved;
  return status;
}

/* 5748, 5749, 6011, 6012 and 431: one tree, with the caller marked. */
status_t render_tree(void *object, method_binding *binding, layout_node *(*tree)(layout_instance &),
                     bool page_header) {
  render_call call{object, binding, layout_data(object, binding), {}};
  // The tree is picked before walk_as_current changes l.current, because the node header and
  // footer are found through the current node.
  layout_node *root = tree(*call.layout);
  // A missing tree or caller is a success with no events and no bracket.
  if (root == nullptr || call.layout->caller == nullptr) return status_ok;
  status_t status = render_begin(call);
  if (status_failed(status)) return status;
  status = mark_caller(call, page_header);
  // A failure in marking skips the walk but still reaches render_end, which lowers the depth
  // again.
  if (!status_failed(status)) status = walk_as_current(call, root);
  return render_end(call, status);
}

}  // namespace

void *layout_output(const layout_instance &layout) {
  return layout.parent.delivery ? layout.parent.delivery->output : nullptr;
}

status_t send_event(const layout_instance &layout, uint32_t event, int32_t count,
                    host_arg_item *items) {
  void *output = layout_output(layout);
  // A layout without an output object fails at its first event instead of rendering to nowhere.
  if (output == nullptr) return status_no_output_object;
  return host_output_event(output, event, count, items, nullptr);
}

status_t get_attributes(void *object, int32_t count, host_arg_item *items) {
  return object_call_fixed(object, method_get_attributes, count, items);
}

status_t set_attributes(void *object, int32_t count, host_arg_item *items) {
  return object_call_fixed(object, method_set_attributes, count, items);
}

status_t render_begin(render_call &call) {
  layout_instance &l = *call.layout;
  // Without a caller nothing is counted or bracketed. render_end makes the same test, so l.caller
  // must not change between the two.
  if (l.caller == nullptr) return status_ok;
  // Only the step from 0 to 1 goes on to the bracket. An inner render raises 1 to 2 and returns
  // with its own page_name left empty.
  if (l.render_depth++ != 0) return status_ok;
  host_arg_item name = item_of(item_page_name, item_type_text);
  status_t status = get_attributes(l.caller, 1, &name);
  if (!status_failed(status)) {
    // The name is copied into the call because render_end sends it again after the walk. A null
    // text pointer becomes an empty name.
    call.page_name.assign(item_text_pointer(name) ? item_text_pointer(name) : "",
                          item_text_pointer(name) ? item_text_length(name) : 0);
    void *output = layout_output(l);
    host_arg_item begin = item_text(0, call.page_name.data(),
                                    static_cast<uint16_t>(call.page_name.size()));
    status = output ? kernel_call_method(output, nullptr, method_output_bracket, 1, &begin)
                    : status_no_output_object;
  }
  /* A render that did not begin leaves the counter as it found it. */
  if (status_failed(status)) --l.render_depth;
  return status;
}

status_t render_end(render_call &call, status_t status) {
  layout_instance &l = *call.layout;
  if (l.caller == nullptr || l.render_depth <= 0) return status;
  // For a render inside another, the inner end lowers 2 to 1 and returns here, and the outer end
  // lowers 1 to 0 and sends the closing bracket.
  if (--l.render_depth != 0) return status;
  void *output = layout_output(l);
  host_arg_item end[2] = {
      item_text(0, call.page_name.data(), static_cast<uint16_t>(call.page_name.size())),
      item_boolean(item_nesting_end, true)};
  // Sent even when status is already a failure, so that a bracket that was opened gets its end.
  status_t ended = output ? kernel_call_method(output, nullptr, method_output_bracket, 2, end)
                          : status_no_output_object;
  // An earlier failure wins over the result of the closing bracket.
  return status_failed(status) ? status : ended;
}

status_t walk_node(render_call &call, layout_node *node) {
  const layout_instance &l = *call.layout;
  status_t status = status_ok;
  // Kinds without a case, such as node_container, send nothing themselves but still have their
  // children walked. A container's items are sent by its text lines when they open.
  switch (node->kind) {
    case node_region:
    case node_page_header:
    case node_page_footer:
    case node_header_region:
    case node_footer_region:
    case node_by_group:
      status = send_event(l, layout_event_region_start, node->item_count, node->items);
      break;
    case node_cell:
      status = send_event(l, layout_event_cell, node->item_count, node->items);
      break;
    case node_title_line:
    case node_footnote_line:
    case node_text_line: status = render_text_line(call, node); break;
    case node_path: status = render_document_path(call, node); break;
    case node_new_page:
      status = send_event(l, layout_event_new_page, node->item_count, node->items);
      break;
    case node_image: status = render_image(call, node); break;
    case node_date:
    case node_page_number: status = render_date_or_page_number(call, node); break;
    default: break;
  }
  // A failure here or in a child returns before the region end event, so a failed walk leaves its
  // regions without one.
  if (status_failed(status)) return status;
  layout_node *child = node->first_child;
  // The walk stops at whichever comes first, the end of the list or child_count, so both must be
  // kept up to date when children are added.
  for (int32_t i = 0; child != nullptr && i < node->child_count; ++i, child = child->next) {
    status = walk_node(call, child);
    if (status_failed(status)) return status;
  }
  switch (node->kind) {
    case node_region:
    case node_page_header:
    case node_page_footer:
    case node_header_region:
    case node_footer_region:
    case node_by_group:
      return send_event(l, layout_event_region_end, node->item_count, node->items);
    default: return status;
  }
}

status_t layout_render(void *object, method_binding *binding, int64_t, int64_t count,
                       host_arg_item *items) {
  render_call call{object, binding, layout_data(object, binding), {}};
  layout_instance &l = *call.layout;
  int32_t not_first_page = 0;
  bool named = false;
  // Saved before the items are read, since a document name item overwrites both fields.
  const char *earlier_name = l.document_name;
  uint16_t earlier_length = l.document_name_length;
  for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    // The caller stays in the instance after the call, where render_tree finds it for the header,
    // footer and by-group methods.
    if (item.id == attr_output && item.type == item_type_object) l.caller = item.value.ptr;
    if (item.id == item_document_name && item_type_canonical(item.type) == item_type_text) {
      l.document_name = item_text_pointer(item);
      l.document_name_length = static_cast<uint16_t>(item_text_length(item));
      named = true;
    }
    if (item.id == item_not_first_page) not_first_page = item.value.i;
  });
  status_t status = render_begin(call);
  if (status_failed(status)) return status;
  // The new page event goes out inside the bracket and before the body. If it fails, neither tree
  // is walked.
  if (not_first_page != 0) {
    host_arg_item page = item_int(item_new_page, 1);
    status = send_event(l, layout_event_new_page, 1, &page);
  }
  if (!status_failed(status) && l.root != nullptr) status = walk_node(call, l.root);
  // The footer also needs a caller, because mark_caller sets attributes on it. The body is walked
  // without marking and without changing l.current.
  if (!status_failed(status) && l.page_footer != nullptr && l.caller != nullptr) {
    status = mark_caller(call, false);
    if (!status_failed(status)) status = walk_as_current(call, l.page_footer);
  }
  status = render_end(call, status);
  /* The name is the caller's item: it is not kept past the call. */
  if (named) {
    l.document_name = earlier_name;
    l.document_name_length = earlier_length;
  }
  return status;
}

status_t layout_render_page_header(void *object, method_binding *binding, int64_t, int64_t,
                                   host_arg_item *) {
  // The one tree rendered with the page header attribute set on the caller.
  return render_tree(object, binding, [](layout_instance &l) { return l.page_header; }, true);
}

status_t layout_render_page_footer(void *object, method_binding *binding, int64_t, int64_t,
                                   host_arg_item *) {
  return render_tree(object, binding, [](layout_instance &l) { return l.page_footer; }, false);
}

status_t layout_render_node_header(void *object, method_binding *binding, int64_t, int64_t,
                                   host_arg_item *) {
  return render_tree(
      object, binding,
      [](layout_instance &l) { return l.current ? l.current->header_region : nullptr; }, false);
}

status_t layout_render_node_footer(void *object, method_binding *binding, int64_t, int64_t,
                                   host_arg_item *) {
  return render_tree(
      object, binding,
      [](layout_instance &l) { return l.current ? l.current->footer_region : nullptr; }, false);
}

status_t layout_render_by_group(void *object, method_binding *binding, int64_t, int64_t,
                                host_arg_item *) {
  return render_tree(object, binding, [](layout_instance &l) { return l.by_group; }, false);
}

}  // namespace vek
