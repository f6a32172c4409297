/*
 * SCRIPT.TARNGRAPHVIEW hands a graph to a script view it makes for the
 * output; SCRIPT.GENTARNGRAPHVIEW renders at set-up into a graph file and
 * sends an image output event.
 */
#include <cstring>
#include <string>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "graph/content_type.h"
#include "graph/graph_methods.h"
#include "graph/graph_support.h"
#include "graph/image_calls.h"
#include "graph/naming.h"
#include "graph/template_query.h"
#include "host/graph_ids.h"
#include "host/ids.h"
#include "host/services.h"

namespace vek {

namespace {

// The cell lies inside the view's record, so linking allocates nothing. In return it must be
// unlinked before the record goes away, which script_view_end does.
reference_cell *cell_of(graph_view_record *r) {
  return reinterpret_cast<reference_cell *>(&r->derived.script_view);
}

// Returns the address of the head and not its value, so callers can insert or remove the first
// cell.
reference_cell **chain_head(void *object) {
  return reinterpret_cast<reference_cell **>(&static_cast<host_object *>(object)->chain);
}

// The last matching item wins; without one the value is 0.
uint64_t last_setup_value(host_arg_item *items, int64_t count) {
  host_arg_item *value = find_last_item(items, static_cast<int32_t>(count), attr_setup_value);
  return value ? value->value.u64 : 0;
}

}  // namespace

// Makes a second view for the output, remembers it in the record's cell and attaches it to the
// same output. script_view_end undoes this.
status_t script_view_setup(void *view, method_binding *binding, int64_t, int64_t count,
                           host_arg_item *items) {
  graph_view_record *r = view_record(view, binding);
  host_arg_item target = item_of(attr_insert_target, item_type_object);
  status_t status = get_attributes(r->output, &target, 1);
  if (status_failed(status)) return status;
  // Stays 0 without an insert target, which selects the XML view. A target that reports a nonzero
  // value gets the generic view.
  int32_t events = 0;
  if (target.value.ptr) {
    host_arg_item e = item_of(attr_script_events, item_type_int);
    status = get_attributes(target.value.ptr, &e, 1);
    if (status_failed(status)) return status;
    events = e.value.i;
  }
  void *pool = nullptr;
  status = host_pool_create(&pool, 0, 1024, 0, object_pool_environment(view));
  if (status_failed(status)) return status;
  host_arg_item create[] = {
      item_text(attr_family, "script"),
      item_text(attr_class, events ? "gentarngraphview" : "xmltarngraphview"),
      item_object(attr_out, nullptr),
      item_pointer(attr_pool, pool),
      item_int(attr_view_flags, -1),
      item_int(attr_view_mode, 0)};
  status = kernel_call_method(class_manager_long(view), nullptr, method_create_object, 6, create);
  if (status_failed(status)) return status;
  // The new object comes back in the third item, which goes in as null. Reordering the list means
  // changing this index.
  void *made = create[2].value.ptr;
  const uint64_t value = last_setup_value(items, count);

  reference_cell *cell = cell_of(r);
  // The cell is linked before the attach call, so if that call fails, script_view_end can still
  // find the object and end it.
  cell->object = made;
  cell->next = *chain_head(made);
  *chain_head(made) = cell;

  host_arg_item attach[] = {item_object(attr_view_output, r->output), item_of(attr_setup_value, item_type_u64_ref)};
  attach[1].value.u64 = value;
  return kernel_call_method(made, nullptr, method_view_attach, 2, attach);
}

// Ends the made view before the parent's own end. If ending it fails, the parent's end is not run.
status_t script_view_end(void *view, method_binding *binding, int64_t, int64_t count,
                         host_arg_item *items) {
  graph_view_record *r = view_record(view, binding);
  reference_cell *cell = cell_of(r);
  if (void *made = cell->object) {
    // Walks the links and not the cells, so removing the first cell needs no special case. The
    // walk must come before the object is ended, because the chain's head is in that object.
    for (reference_cell **link = chain_head(made); *link; link = &(*link)->next) {
      if (*link == cell) {
        *link = cell->next;
        break;
      }
    }
    // Cleared before the call, so a repeated end does not end the same object twice, even after a
    // failure.
    cell->object = nullptr;
    status_t status = kernel_call_fixed(made, object_class(made), method_term,
                                        static_cast<int32_t>(count), items);
    if (status_failed(status)) return status;
  }
  return kernel_call_fixed(view, binding->parent, method_term, static_cast<int32_t>(count), items);
}

/* ---- SCRIPT.GENTARNGRAPHVIEW ---- */

status_t generic_view_setup(void *view, method_binding *binding, int64_t, int64_t count,
                            host_arg_item *items) {
  return render_at_setup(view, binding, count, items, false);
}

// Names the file, tells the output about it, renders into it and, for raster types, sends the
// image reference. Steps are skipped once the status has failed, so control still reaches the
// clean-up at the bottom.
status_t generic_view_render(void *view, method_binding *binding, int64_t, int64_t count,
                             host_arg_item *items) {
  graph_view_record *r = view_record(view, binding);
  // A private copy, because graph_output_name_made may lower-case the text in place and the
  // record's type must not change with it.
  std::string type(view_type(r));
  // Stays -1 when the items give no position.
  int32_t position = -1;
  for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    if (item.id == attr_render_type) type.assign(item_counted_text(item).view());
    if (item.id == attr_render_position) position = item.value.i;
  });

  host_arg_item asked[] = {item_of(attr_resolution, item_type_double),
                           item_of(attr_output_label, item_type_text)};
  status_t status = get_attributes(r->output, asked, 2);
  template_values values;
  if (!status_failed(status)) status = query_template(r->graph_template, template_query_set::render, &values);
  void *image = nullptr;
  if (!status_failed(status)) status = create_image(view, r, "Qel", position, &image);
  host_arg_item item_asked[] = {item_of(attr_name, item_type_host_string),
                                item_of(attr_description, item_type_host_string)};
  if (!status_failed(status)) status = get_attributes(r->graph_item, item_asked, 2);
  char name[graph_text_buffer], path[graph_text_buffer];
  int32_t name_length = graph_text_buffer, path_length = graph_text_buffer;
  void *catalog = nullptr;
  bool made = false;
  if (!status_failed(status))
    status = graph_output_name_made(view, r, item_asked[0].value.ptr, name, &name_length, type.data(),
                                    static_cast<int32_t>(type.size()), path, &path_length, &catalog,
                                    &made);
  counted_text description;
  if (!status_failed(status)) status = string_text(r->text_context, item_asked[1].value.ptr, &description);
  // Copied into a string of its own because it is replaced below by the output's answer and is
  // used again in the event.
  std::string described(description.view());
  if (!status_failed(status)) {
    host_arg_item set[] = {
        item_text(attr_output_file, path, static_cast<uint16_t>(path_length)),
        item_text(attr_output_type, type.data(), static_cast<uint16_t>(type.size())),
        item_text(attr_image_description, described.data(), static_cast<uint16_t>(described.size()))};
    status = object_call_fixed(r->output, method_set_attributes, 3, set);
    // The description is read back after being set, so the event carries the text as the output
    // reports it.
    host_arg_item again = item_of(attr_image_description, item_type_text);
    if (!status_failed(status)) status = get_attributes(r->output, &again, 1);
    if (!status_failed(status)) described.assign(item_counted_text(again).view());
  }
  // After a failure path_length may still hold the buffer's capacity, and path may not be filled,
  // so the view is made empty.
  const std::string_view path_view(path, static_cast<size_t>(status_failed(status) ? 0 : path_length));
  if (!status_failed(status) && r->output) {
    host_arg_item encoding = item_of(attr_output_encoding, item_type_text);
    status = get_attributes(r->output, &encoding, 1);
    if (!status_failed(status)) {
      // Uses the type as naming left it, since that call can change its case.
      std::string content = graph_content_type(type);
      counted_text e = item_counted_text(encoding);
      host_arg_item file[] = {
          item_int(attr_new_file_flag, 1),
          item_text(attr_content_type, content.data(), static_cast<uint16_t>(content.size())),
          item_text(attr_path, path, static_cast<uint16_t>(path_length)),
          item_text(attr_file_mode, e.text ? e.text : "", static_cast<uint16_t>(e.length))};
      status = kernel_call_method(r->output, nullptr, method_new_output_file, 4, file);
    }
  }
  // The output has been told of the new file by now, so a refusal there prevents the rendering.
  if (!status_failed(status))
    status = render_image(image, values, make_string(type), path_view, r->vector, nullptr);
  // Vector pictures send no reference. The items go in the order path, type, description, the
  // positions from which generic_image_event reads them.
  if (!status_failed(status) && r->vector == 0) {
    host_arg_item event[] = {
        item_text(attr_name, path, static_cast<uint16_t>(path_length)),
        item_text(attr_type, type.data(), static_cast<uint16_t>(type.size())),
        item_text(attr_description, described.data(), static_cast<uint16_t>(described.size()))};
    status = kernel_call_method(view, nullptr, method_reference_markup, 3, event);
  }
  // Runs after failures too; image is still null if its creation was never reached.
  end_image(image);
  // Removes the file only if this call made it, so one that already existed stays. This also
  // covers a failure after rendering, such as in the reference call.
  if (made && status_failed(status)) remove_graph_file(path, path_length);
  return status;
}

// Reads its first three items by position and does not check their ids, so callers must keep the
// order path, type, description. Fewer than three items, or no list, are refused.
status_t generic_image_event(void *view, method_binding *binding, int64_t, int64_t count,
                             host_arg_item *items) {
  graph_view_record *r = view_record(view, binding);
  if (count < 3 || items == nullptr) {
    host_set_message_inserts(1, "3", 1);
    return status_graph_short_reference;
  }
  const counted_text path = item_counted_text(items[0]);
  const counted_text type = item_counted_text(items[1]);
  const counted_text description = item_counted_text(items[2]);
  // Null texts are replaced by empty ones. Width and height come from the record as set-up scaled
  // them and lose their fraction: 204.8 is sent as 204.
  host_arg_item event[] = {
      item_int(attr_event_code, image_event_code),
      item_text(attr_style, "", 0),
      item_text(attr_text, "", 0),
      item_text(attr_output_file, path.text ? path.text : "", static_cast<uint16_t>(path.length)),
      item_text(attr_output_type, type.text ? type.text : "", static_cast<uint16_t>(type.length)),
      item_text(attr_alt_text, description.text ? description.text : "",
                static_cast<uint16_t>(description.length)),
      item_int(attr_event_width, static_cast<int32_t>(r->width)),
      item_int(attr_event_height, static_cast<int32_t>(r->height))};
  return kernel_call_method(r->output, nullptr, method_image_event, 8, event);
}

// Closes the insert target before the parent's end runs. If closing fails, the status is reported
// and the parent's end is skipped.
status_t generic_view_end(void *view, method_binding *binding, int64_t, int64_t count,
                          host_arg_item *items) {
  graph_view_record *r = view_record(view, binding);
  trace_entered(r->options, binding, method_term);
  if (r->insert_target) {
    status_t status = kernel_call_method(r->insert_target, nullptr, method_target_close, 0, nullptr);
    if (status_failed(status)) {
      host_report_rc(nullptr, status);
      return status;
    }
  }
  status_t status =
      kernel_call_fixed(view, binding->parent, method_term, static_cast<int32_t>(count), items);
  // Wider than the test above: a status that is not a failure but differs from status_ok is
  // reported too.
  if (status != status_ok) host_report_rc(nullptr, status);
  return status;
}

}  // namespace vek
