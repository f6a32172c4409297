/*
 * MARKUP.TARNGRAPHVIEW (and SCRIPT.XMLTARNGRAPHVIEW, which inherits it):
 * renders at set-up into a graph file of its own and writes a reference
 * to it, or puts the picture inline.
 */
#include <cmath>
#include <cstring>
#include <string>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "frame/kernel_graph_text.h"
#include "frame/kernel_text.h"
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

// Engine names go to host_fileref_assign as eight characters, blank padded, like "DISK    " and
// "CATALOG " in the naming code.
constexpr char temp_engine[] = "TEMP    ";

// Used for texts that may carry trailing blanks, such as an eight-character fileref: only the
// length kernel_trimmed_length reports is copied.
std::string trimmed(const char *text, size_t length) {
  return std::string(text, static_cast<size_t>(kernel_trimmed_length(text, length)));
}

// Asks object for a single text attribute and copies the answer. On failure *out keeps its old
// content, so callers test the status before they read it.
status_t ask_text(void *object, uint16_t id, std::string *out) {
  host_arg_item item = item_of(id, item_type_text);
  status_t status = get_attributes(object, &item, 1);
  if (!status_failed(status)) out->assign(item_counted_text(item).view());
  return status;
}

/* The graph item's name and description as host strings. */
status_t ask_graph_item(const graph_view_record *r, void **name, void **description) {
  // Both attributes travel in one request. The two pointers are written back even when it fails,
  // so the status decides whether they may be used.
  host_arg_item asked[] = {item_of(attr_name, item_type_host_string),
                           item_of(attr_description, item_type_host_string)};
  status_t status = get_attributes(r->graph_item, asked, 2);
  *name = asked[0].value.ptr;
  *description = asked[1].value.ptr;
  return status;
}

/* Asks the output for the encoding and opens the new graph file. */
status_t announce_file(const graph_view_record *r, std::string_view type, std::string_view path) {
  // A view without an output object has nobody to tell, which counts as success.
  if (r->output == nullptr) return status_ok;
  std::string encoding;
  // The encoding is fetched first because it travels as the file mode in the request that opens
  // the new file.
  status_t status = ask_text(r->output, attr_output_encoding, &encoding);
  if (status_failed(status)) return status;
  std::string content = graph_content_type(type);
  host_arg_item items[] = {
      item_int(attr_new_file_flag, 1),
      item_text(attr_content_type, content.data(), static_cast<uint16_t>(content.size())),
      item_text(attr_path, path.data(), static_cast<uint16_t>(path.size())),
      item_text(attr_file_mode, encoding.data(), static_cast<uint16_t>(encoding.size()))};
  return kernel_call_method(r->output, nullptr, method_new_output_file, 4, items);
}

// Decides between an inline picture and a file of its own by asking the insert target. With no
// target, or when a request fails, *is_inline stays false.
status_t inline_test(graph_view_record *r, bool *is_inline) {
  *is_inline = false;
  if (r->insert_target == nullptr) return status_ok;
  std::string_view type = view_type(r);
  host_arg_item query;
  // Only the first three letters count, in upper case, so a longer type that starts with SVG takes
  // this branch too. A type shorter than three letters simply doesn't match.
  if (type.substr(0, 3) == "SVG") {
    host_arg_item embedding = item_of(attr_svg_embedding, item_type_text);
    status_t status = get_attributes(r->output, &embedding, 1);
    if (status_failed(status)) return status;
    query = item_of(attr_inline_svg_query, item_type_query);
  } else {
    query = item_of(attr_inline_query, item_type_query);
  }
  // The query item is both question and answer: the target's text is read back from the same item
  // below. The answer must be exactly six letters in any case, so "Inline" passes and "inline "
  // with a blank does not.
  status_t status = kernel_call_method(r->insert_target, nullptr, method_target_query, 1, &query);
  if (status_failed(status)) return status;
  counted_text answer = item_counted_text(query);
  *is_inline = answer.length == 6 && host_compare_nocase(answer.text, "inline", 6) == 0;
  return status_ok;
}

// Scales a size given at 96 to the inch to the output's resolution. 480 at 192 dpi and scale 1
// gives 480 / 96 * 192 = 960. The cast cuts the fraction, and the 0.05 only lifts results just
// below a whole number: 639.9999 becomes 640, while 156.25 still becomes 156. The scale must not
// be 0; markup_reference sees to that.
int32_t reference_size(double size, double resolution, double scale) {
  return static_cast<int32_t>(size / 96 * resolution / scale + 0.05);
}

}  // namespace

// Runs the whole rendering during set-up: choose the output type, read the template's names, let
// the parent class set up, then begin the view and render it. Each step runs only if the one
// before succeeded. A failure sets skip, which markup_view_finish reads later; there is no early
// return, so the closing timing note and trace are written on every path.
status_t markup_view_setup(void *view, method_binding *binding, int64_t, int64_t count,
                           host_arg_item *items) {
  graph_view_record *r = view_record(view, binding);
  const uint8_t *options = r->options;
  trace_entered(options, binding, method_setup);
  timing_note(r->context, "Begin server:SETUP");
  r->derived.markup.skip = 0;
  status_t status = kernel_call_method(view, nullptr, method_choose_output_type, 0, nullptr);
  template_values names;
  // An output type of length 0 also sets skip, although the status returned may then be a success.
  // The parent's set-up isn't called in that case.
  if (status_failed(status) || r->output_type_length <= 0) {
    r->derived.markup.skip = 1;
  } else if (status = query_template(r->graph_template, template_query_set::names, &names);
             status_failed(status)) {
    r->derived.markup.skip = 1;
  } else if (status = kernel_call_method(view, binding->parent, method_setup,
                                         static_cast<int32_t>(count), items);
             status_failed(status)) {
    r->derived.markup.skip = 1;
  } else if (!names.ve.empty() && !names.report.empty()) {
    // The search starts at the second item, so the first is never taken for the value. With one
    // item or none, or no match, the view begins with 0.
    host_arg_item *value = count > 1 ? find_last_item(items + 1, static_cast<int32_t>(count - 1),
                                                      attr_setup_value)
                                     : nullptr;
    host_arg_item begin = item_of(0, item_type_u64_ref);
    begin.value.u64 = value ? value->value.u64 : 0;
    status = kernel_call_method(r->output, nullptr, method_view_begin, 1, &begin);
    if (status_failed(status)) {
      r->derived.markup.skip = 1;
    } else {
      // Rendering goes through method dispatch on the view, not through a direct call to
      // markup_view_render, so the class's own binding decides which code runs.
      status = kernel_call_method(view, nullptr, method_render_view, 0, nullptr);
      if (status_failed(status)) r->derived.markup.skip = 1;
    }
  }
  timing_note(r->context, "End server:SETUP");
  trace_exited(options, binding, method_setup);
  return status;
}

// Passes the call on to the parent only when set-up left skip at 0. Otherwise it does nothing and
// reports success, since set-up has already returned its own status.
status_t markup_view_finish(void *view, method_binding *binding, int64_t, int64_t count,
                            host_arg_item *items) {
  graph_view_record *r = view_record(view, binding);
  trace_entered(r->options, binding, method_view_finish);
  status_t status = status_ok;
  if (r->derived.markup.skip == 0)
    status = kernel_call_method(view, binding->parent, method_view_finish,
                                static_cast<int32_t>(count), items);
  trace_exited(r->options, binding, method_view_finish);
  return status;
}

// The parent's handler is called whatever skip says, and the answer is status_ok in every case.
status_t markup_view_end(void *view, method_binding *binding, int64_t, int64_t count,
                         host_arg_item *items) {
  trace_entered(view_record(view, binding)->options, binding, method_term);
  kernel_call_fixed(view, binding->parent, method_term, static_cast<int32_t>(count), items);
  return status_ok;
}

// Works as a chain: each step is guarded by the status of the steps before, and control always
// falls through to the clean-up at the end. A new step should keep this pattern; an early return
// would leave the image open, the temporary fileref assigned or a newly made file behind.
status_t markup_view_render(void *view, method_binding *binding, int64_t, int64_t,
                            host_arg_item *) {
  graph_view_record *r = view_record(view, binding);
  void *environment = object_pool_environment(view);
  std::string label;
  void *name_string = nullptr, *description_string = nullptr;
  template_values values;
  void *image = nullptr;
  // Eight blanks and a closing null. The assignment below is given this buffer, and the fileref in
  // it is used for the path lookup, the reference and the deassignment.
  char temp_fileref[9] = "        ";
  bool temp_assigned = false;
  bool is_inline = false;

  status_t status = ask_text(r->output, attr_output_label, &label);
  if (!status_failed(status)) status = ask_graph_item(r, &name_string, &description_string);
  if (!status_failed(status))
    status = query_template(r->graph_template, template_query_set::render, &values);
  if (!status_failed(status)) status = create_image(view, r, "qel", -1, &image);
  if (!status_failed(status)) status = inline_test(r, &is_inline);

  char name[graph_text_buffer];
  // Both lengths hold the buffer's capacity on the way into the naming call and the real text
  // length afterwards.
  int32_t name_length = graph_text_buffer;
  char path[graph_text_buffer];
  int32_t path_length = graph_text_buffer;
  void *catalog = nullptr;
  bool made = false;
  if (!status_failed(status) && is_inline) {
    // An inline picture is rendered to a temporary file, whose path is then asked from the host.
    // This branch goes on only with exactly status_ok; any other status that doesn't count as
    // failed is turned into status_bad_request at the end, so that the status_failed tests further
    // down stop the rendering.
    status = host_fileref_assign(environment, temp_fileref, nullptr, 0, temp_engine);
    temp_assigned = status == status_ok;
    if (status == status_ok) {
      file_info_record info{};
      status = host_file_info(environment, nullptr, temp_fileref, info_path, &info);
      if (status == status_ok) {
        // The length must be checked before the copies, because path and name are fixed buffers of
        // graph_text_buffer bytes.
        status = check_fits(std::string_view(info.path, static_cast<size_t>(info.path_length)),
                            graph_text_buffer, "The inline picture's path");
        if (status == status_ok) {
          // Inline, the path serves as the base name too, so both buffers get the same text.
          std::memcpy(path, info.path, static_cast<size_t>(info.path_length));
          path_length = info.path_length;
          std::memcpy(name, info.path, static_cast<size_t>(info.path_length));
          name_length = info.path_length;
        }
      }
    }
    if (status != status_ok && !status_failed(status)) status = status_bad_request;
  } else if (!status_failed(status)) {
    // For a file of its own, the naming code picks a base name not used before and tests the path.
    // It sets made when the file was not there before, which the clean-up below relies on.
    status = graph_output_name_made(view, r, name_string, name, &name_length, r->output_type,
                                    r->output_type_length, path, &path_length, &catalog, &made);
  }
  // After a failure path may hold nothing and path_length may still be the capacity, so the view
  // is made empty then.
  const std::string_view path_view(path, static_cast<size_t>(status_failed(status) ? 0 : path_length));
  if (!status_failed(status)) status = announce_file(r, view_type(r), path_view);
  if (!status_failed(status)) {
    // The file must have been announced to the output before the image is rendered into it.
    void *type_string = make_string(view_type(r));
    host_arg_item description = item_address(attr_description, item_type_host_string, description_string);
    status = render_image(image, values, type_string, path_view, r->vector, &description);
  }
  char file_name[graph_text_buffer], directory[graph_text_buffer];
  int32_t file_length = graph_text_buffer, directory_length = graph_text_buffer;
  counted_text description;
  if (!status_failed(status))
    status = host_path_split(file_name, &file_length, path, path_length, directory, &directory_length);
  if (!status_failed(status)) status = string_text(r->text_context, description_string, &description);
  if (!status_failed(status)) {
    std::string fileref = temp_assigned ? trimmed(temp_fileref, 8) : std::string();
    std::string_view type = view_type(r);
    // The order is a contract with markup_reference, which reads the first six items by position
    // and looks for attr_inline by its id from the seventh on. A new item belongs at the end, with
    // the count raised to match.
    host_arg_item reference[] = {
        item_text(attr_name, file_name, static_cast<uint16_t>(file_length)),
        item_text(attr_description, description.text ? description.text : "",
                  static_cast<uint16_t>(description.length)),
        item_text(attr_base_name, name, static_cast<uint16_t>(name_length)),
        item_text(attr_type, type.data(), static_cast<uint16_t>(type.size())),
        item_text(attr_fileref, fileref.data(), static_cast<uint16_t>(fileref.size())),
        item_text(attr_full_path, path, static_cast<uint16_t>(path_length)),
        item_boolean(attr_inline, is_inline)};
    status = kernel_call_method(view, nullptr, method_reference_markup, 7, reference);
  }
  // Reached on every path, also when image is still null because an earlier step failed.
  end_image(image);
  // Only a file that was missing before this rendering is removed; one that already existed at the
  // path is left in place. For an inline picture made stays false.
  if (made && status_failed(status)) remove_graph_file(path, path_length);
  // Comes last because the reference markup is given this fileref and may need it until then.
  if (temp_assigned) host_fileref_deassign(environment, temp_fileref);
  trace_exited(r->options, binding, method_render_view);
  return status;
}

// Writes the reference in three stages: get the URL, choose the alternative text, then send
// content and sizes to the insert target between an alignment start and its end.
status_t markup_reference(void *view, method_binding *binding, int64_t, int64_t count,
                          host_arg_item *items) {
  graph_view_record *r = view_record(view, binding);
  // The six items read by position are required; the message insert names that number. The inline
  // flag is optional and counts as false when absent.
  if (count < 6 || items == nullptr) {
    host_set_message_inserts(1, "6", 1);
    return status_graph_short_reference;
  }
  const counted_text file_name = item_counted_text(items[0]);
  const counted_text description = item_counted_text(items[1]);
  const counted_text base = item_counted_text(items[2]);
  const counted_text type = item_counted_text(items[3]);
  const counted_text fileref = item_counted_text(items[4]);
  const counted_text path = item_counted_text(items[5]);
  bool is_inline = false;
  if (count > 6)
    if (host_arg_item *flag = find_item(items + 6, static_cast<int32_t>(count - 6), attr_inline))
      is_inline = item_boolean(*flag);

  /* 1. The URL. */
  std::string url;
  // Remembers that the URL came from the output object, since only such a URL is given back with
  // method_release_url. An inline URL is just the file name.
  bool url_asked = false;
  if (is_inline) {
    url.assign(file_name.view());
  } else {
    // The first item receives the URL, the other two are input. The answer is copied into url at
    // once, and that copy is used from here on.
    host_arg_item ask[] = {item_of(0, item_type_text), item_int(attr_url_escape, 1),
                           item_text(attr_path, file_name.text ? file_name.text : "",
                                     static_cast<uint16_t>(file_name.length))};
    status_t status = kernel_call_method(r->output, nullptr, method_file_url, 3, ask);
    if (status_failed(status)) return status;
    url.assign(item_counted_text(ask[0]).view());
    url_asked = true;
  }

  /* 2. The alternative text. */
  std::string alt = description.empty() ? std::string() : trimmed(description.text, description.length);
  // A description made up of blanks is trimmed to nothing and so also falls back to the URL.
  if (alt.empty()) alt = url;

  status_t status = status_ok;
  // The loop runs once; break serves as a jump to the release of the URL below, which a return
  // from inside would miss.
  do {
    host_arg_item align[] = {item_text(0, "align_output"), item_text(attr_style, "graph")};
    status = kernel_call_method(r->insert_target, nullptr, method_style_override, 2, align);
    if (status_failed(status)) break;
    host_arg_item resolution = item_of(attr_reference_resolution, item_type_double);
    status = get_attributes(r->output, &resolution, 1);
    if (status_failed(status)) break;
    // A resolution of 1 or less is taken as not set. With 96 and scale 1, reference_size hands a
    // whole size back unchanged.
    double dpi = resolution.value.d <= 1 ? 96 : resolution.value.d;
    // Keeps reference_size from dividing by zero or turning the size negative.
    double scale = r->scale > 0 ? r->scale : 1;

    // At most nine items are filled below: seven fixed or size items, plus the base name and the
    // fileref. Adding more than one means enlarging the array.
    host_arg_item refs[10];
    int32_t n = 0;
    refs[n++] = item_text(attr_content, url.data(), static_cast<uint16_t>(url.size()));
    refs[n++] = item_text(attr_alt_text, alt.data(), static_cast<uint16_t>(alt.size()));
    // The whole type is compared here, unlike the three-letter prefix test in inline_test.
    const bool svg = kernel_collate_compare_blank(type.text ? type.text : "", type.length, "SVG",
                                                  3, 0) == 0;
    // Other picture types always get both sizes. For SVG, HTML5 output gets both,
    // TAGSETS.HTMLPANEL gets neither, and other tagsets get a width or height only where the
    // options hold a positive panel size. With panel_width 300 and panel_height 0, only the width
    // is written.
    bool give_width = true, give_height = true;
    if (svg) {
      std::string tagset;
      status = ask_text(r->output, attr_tagset_name, &tagset);
      if (status_failed(status)) break;
      const output_options_record *o = r->context ? r->context->options : nullptr;
      const bool html5 = tagset.size() == 5 && host_compare_nocase(tagset.data(), "HTML5", 5) == 0;
      const bool panel = tagset == "TAGSETS.HTMLPANEL";
      give_width = html5 || (!panel && o && o->panel_width > 0);
      give_height = html5 || (!panel && o && o->panel_height > 0);
    }
    // For a width of 640 at 192 dpi and scale 2 this is 640 / 96 * 192 / 2 = 640.
    if (give_width) refs[n++] = item_int(attr_width, reference_size(r->width, dpi, scale));
    if (give_height) refs[n++] = item_int(attr_height, reference_size(r->height, dpi, scale));
    refs[n++] = item_int(attr_reference_flag, 1);
    refs[n++] = item_text(attr_type, type.text ? type.text : "", static_cast<uint16_t>(type.length));
    // An empty base name or fileref is left out altogether instead of being sent as an empty text.
    if (!base.empty()) refs[n++] = item_text(attr_base_name, base.text, static_cast<uint16_t>(base.length));
    if (!fileref.empty())
      refs[n++] = item_text(attr_fileref, fileref.text, static_cast<uint16_t>(fileref.length));
    refs[n++] = item_text(attr_full_path, path.text ? path.text : "", static_cast<uint16_t>(path.length));
    status = kernel_call_method(r->insert_target, nullptr, method_insert_content, n, refs);
    if (status_failed(status)) break;
    host_arg_item end[] = {item_text(0, "align_output"), item_int(attr_align_end, 1)};
    status = kernel_call_method(r->insert_target, nullptr, method_style_override, 2, end);
  } while (false);

  // Runs after success and after a break alike. Its own result is ignored, so the status of the
  // reference is what the caller sees.
  if (url_asked) {
    host_arg_item release = item_text(0, url.data(), static_cast<uint16_t>(url.size()));
    kernel_call_method(r->output, nullptr, method_release_url, 1, &release);
  }
  return status;
}

}  // namespace vek
