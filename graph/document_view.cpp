/*
 * GENDOC.TARNGRAPHVIEW's render (4237), 766 and end, and the printer view
 * PRINTER.TARNGRAPHVIEW, which renders at its set-up.
 */
#include <cstring>
#include <string>

#include "frame/dispatch.h"
#include "frame/kernel_text.h"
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

constexpr int32_t measured_picture_mode = 40;

bool blank_is(std::string_view text, const char *word) {
  return kernel_compare_blank(text.data(), static_cast<int64_t>(text.size()), word,
                              static_cast<int64_t>(std::strlen(word))) == 0;
}

}  // namespace

status_t document_view_render(void *view, method_binding *binding, int64_t, int64_t count,
                              host_arg_item *items) {
  graph_view_record *r = view_record(view, binding);
  timing_note(r->context, "Begin server:RENDERGRAPH");
  void *environment = object_pool_environment(view);

  /* The output type: the first item's text, else the view's. */
  char *type = r->output_type;
  int32_t type_length = r->output_type_length;
  if (count >= 1 && items && item_type_canonical(items[0].type) == item_type_text) {
    type = static_cast<char *>(items[0].pointer);
    type_length = items[0].value.counted.length;
  }

  host_arg_item asked[] = {item_of(attr_insert_target, item_type_object),
                           item_of(attr_output_label, item_type_text),
                           item_of(attr_destination_kind, item_type_text),
                           item_of(attr_resolution, item_type_double)};
  status_t status = get_attributes(r->output, asked, 4);
  std::string kind(item_counted_text(asked[2]).view());
  int32_t mode = 0;
  if (!status_failed(status) && r->insert_target) {
    host_arg_item m = item_of(attr_target_mode, item_type_int);
    status = get_attributes(r->insert_target, &m, 1);
    mode = m.value.i;
  }
  template_values values;
  if (!status_failed(status)) status = query_template(r->graph_template, template_query_set::everything, &values);
  void *image = nullptr;
  if (!status_failed(status)) status = create_image(view, r, "qel", -1, &image);

  temp_file temp{};
  bool temp_made = false;
  if (!status_failed(status)) {
    void *type_string = host_make_string(type, type_length);
    if (r->vector == 0 || blank_is(kind, "RTF") ||
        (blank_is(kind, "MEASURED") && mode == measured_picture_mode)) {
      host_lowercase_in_place(type, type_length);
      status = temp_name(environment, type, type_length, &temp);
      host_uppercase_in_place(type, type_length);
      temp_made = !status_failed(status);
    }
    if (!status_failed(status)) {
      host_arg_item version = item_address(attr_print_version, item_type_host_string, values.version);
      std::string_view path = temp_made ? std::string_view(temp.path, static_cast<size_t>(temp.path_length))
                                        : std::string_view();
      status = render_image(image, values, type_string, path, r->vector, &version);
      if (!status_failed(status) && temp_made && r->insert_target) {
        host_arg_item insert[] = {
            item_text(attr_name, path.data(), static_cast<uint16_t>(path.size())),
            item_text(attr_type, type, static_cast<uint16_t>(type_length)),
            item_int(attr_width, static_cast<int32_t>(r->width)),
            item_int(attr_height, static_cast<int32_t>(r->height)),
            item_int(attr_insert_picture, 1)};
        status = kernel_call_method(r->insert_target, nullptr, method_insert_content, 5, insert);
      }
    }
  }
  end_image(image);
  timing_note(r->context, "End server:RENDERGRAPH");
  if (temp_made) host_fileref_deassign(environment, temp.fileref);
  return status;
}

status_t document_view_finish(void *view, method_binding *binding, int64_t, int64_t,
                              host_arg_item *) {
  trace_entered(view_record(view, binding)->options, binding, method_view_finish);
  return status_ok;
}

status_t document_view_end(void *view, method_binding *binding, int64_t, int64_t count,
                           host_arg_item *items) {
  trace_entered(view_record(view, binding)->options, binding, method_term);
  kernel_call_fixed(view, binding->parent, method_term, static_cast<int32_t>(count), items);
  return status_ok;
}

/* ---- PRINTER.TARNGRAPHVIEW ---- */

status_t render_at_setup(void *view, method_binding *binding, int64_t count, host_arg_item *items,
                         bool type_item) {
  graph_view_record *r = view_record(view, binding);
  const uint8_t *options = r->options;
  trace_entered(options, binding, method_setup);
  timing_note(r->context, "Begin server:SETUP");
  status_t status = kernel_call_method(view, nullptr, method_choose_output_type, 0, nullptr);
  template_values names;
  if (!status_failed(status)) {
    r->flags |= view_flag_renders_at_setup;
    status = query_template(r->graph_template, template_query_set::names, &names);
  }
  if (!status_failed(status))
    status = kernel_call_method(view, binding->parent, method_setup, static_cast<int32_t>(count), items);
  if (!status_failed(status) && !names.ve.empty() && !names.report.empty()) {
    if (type_item) {
      host_arg_item type = item_text(attr_render_type, r->output_type,
                                     static_cast<uint16_t>(r->output_type_length));
      status = kernel_call_method(view, binding->parent, method_render_view, 1, &type);
    } else {
      status = kernel_call_method(view, nullptr, method_render_view, 0, nullptr);
    }
  }
  timing_note(r->context, "End server:SETUP");
  trace_exited(options, binding, method_setup);
  return status;
}

status_t printer_view_setup(void *view, method_binding *binding, int64_t, int64_t count,
                            host_arg_item *items) {
  return render_at_setup(view, binding, count, items, true);
}

status_t printer_view_finish(void *view, method_binding *binding, int64_t, int64_t count,
                             host_arg_item *items) {
  const uint8_t *options = view_record(view, binding)->options;
  trace_entered(options, binding, method_view_finish);
  status_t status = kernel_call_method(view, binding->parent, method_view_finish,
                                       static_cast<int32_t>(count), items);
  trace_exited(options, binding, method_view_finish);
  return status;
}

status_t printer_view_end(void *view, method_binding *binding, int64_t, int64_t count,
                          host_arg_item *items) {
  graph_view_record *r = view_record(view, binding);
  trace_entered(r->options, binding, method_term);
  status_t status = status_ok;
  if (r->insert_target) {
    status = kernel_call_method(r->insert_target, nullptr, method_target_close, 0, nullptr);
    if (status_failed(status)) {
      host_report_rc(nullptr, status);
      return status;
    }
  }
  if (r->output_type_length > 0) {
    view_pool_free(view, r->output_type, r->output_type_length);
    r->output_type = nullptr;
    r->output_type_length = 0;
  }
  kernel_call_fixed(view, binding->parent, method_term, static_cast<int32_t>(count), items);
  if (status != status_ok) host_report_rc(nullptr, status);
  return status;
}

}  // namespace vek
