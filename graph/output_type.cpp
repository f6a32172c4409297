/*
 * GENDOC.TARNGRAPHVIEW's choice of the output type (5456) and its set-up
 * (733): resolution, size and scale.  Every view class inherits both.
 */
#include <cmath>
#include <cstring>
#include <string>

#include "frame/dispatch.h"
#include "frame/kernel_text.h"
#include "graph/graph_methods.h"
#include "graph/graph_support.h"
#include "graph/template_query.h"
#include "host/graph_ids.h"
#include "host/ids.h"
#include "host/services.h"

namespace vek {

namespace {

// Requested formats that a STATIC device honours when the destination's kind is MONOSPACE. Other
// requests there fall back to the first supported type.
constexpr std::string_view monospace_formats = "EMF,EPSI,GIF,PCL,PDF,PNG,SVG";
// The shorter choice for destinations that are neither MONOSPACE nor HTML.
constexpr std::string_view static_formats = "PCL,PDF,SVG";
// Types that set the record's vector flag, which decides in document_view_setup whether the size
// is rescaled or only the scale changes.
constexpr std::string_view vector_types = "EMF,EPSI,PCL,PDF,SVG";
constexpr std::string_view monospace_raster_150 = "EPSI,PCL,PDF";

/* The largest picture side and resolution a set-up accepts. */
constexpr double max_picture_side = 32767.0;
// Set-up tests this bound before it divides by the resolution.
constexpr double max_resolution = 10000.0;

bool blank_equal(std::string_view text, const char *word) {
  return kernel_compare_blank(text.data(), static_cast<int64_t>(text.size()), word,
                              static_cast<int64_t>(std::strlen(word))) == 0;
}

// Gives the name under which a device is looked up in the supported list. It serves the lookup
// only: a JPEG device is sought as JPG, yet JPEG is what gets stored.
std::string_view device_type_name(std::string_view device) {
  if (device == "JFIF" || device == "JPEG") return "JPG";
  if (device == "VEKEMF") return "EMF";
  if (device == "TIF") return "TIFF";
  return device;
}

// The count tells the host how many of the two inserts apply, so a caller that passes b must also
// pass 2.
void issue(int32_t number, std::string_view a, std::string_view b = {}, int32_t count = 1) {
  host_issue_message(nullptr, graph_catalogue, number, count, static_cast<int64_t>(a.size()),
                     a.data(), static_cast<int64_t>(b.size()), b.data());
}

status_t store_output_type(void *view, graph_view_record *r, std::string_view chosen) {
  // The new copy is complete before the old text is freed, so running out of memory leaves the
  // record's type, length and flag as they were.
  auto text = static_cast<char *>(view_pool_allocate(view, static_cast<int64_t>(chosen.size()) + 1));
  if (text == nullptr) return status_out_of_memory;
  std::memcpy(text, chosen.data(), chosen.size());
  text[chosen.size()] = 0;
  if (r->output_type != nullptr && r->output_type_length > 0)
    view_pool_free(view, r->output_type, r->output_type_length);
  r->output_type = text;
  r->output_type_length = static_cast<int32_t>(chosen.size());
  // Flag and type are set together so that they agree: SVG gives 1, PNG gives 0.
  r->vector = listed(vector_types, chosen) ? 1 : 0;
  return status_ok;
}

// The family must match exactly. A class without information counts as not monospace.
bool view_is_monospace(void *view) {
  const class_information *info = object_class(view)->info;
  return info != nullptr &&
         std::string_view(info->family_name, static_cast<size_t>(info->family_name_length)) ==
             "MONOSPACE";
}

status_t check_geometry(const graph_view_record *r) {
  // A side of 0 passes; NaN and infinity do not.
  auto bad_side = [](double v) { return !std::isfinite(v) || v < 0 || v > max_picture_side; };
  // Written as a negated range because each comparison with NaN is false, so a NaN resolution is
  // refused too. The scale need only be finite.
  if (!(r->resolution > 0 && r->resolution <= max_resolution) || bad_side(r->width) ||
      bad_side(r->height) || !std::isfinite(r->scale)) {
    std::string text = std::to_string(r->width) + " x " + std::to_string(r->height) + " at " +
                       std::to_string(r->resolution) + " dpi";
    host_set_message_inserts(1, text.c_str(), static_cast<int32_t>(text.size()));
    return status_graph_bad_geometry;
  }
  return status_ok;
}

}  // namespace

// Picks the type from three sources: the device in the options, the destination's requested format
// and kind, and the supported list. An unsupported device still stores the first supported type,
// but its own status is returned.
status_t choose_output_type(void *view, method_binding *binding, int64_t, int64_t,
                            host_arg_item *) {
  graph_view_record *r = view_record(view, binding);
  host_arg_item asked[] = {item_of(attr_insert_target, item_type_object),
                           item_of(attr_destination_label, item_type_text),
                           item_of(attr_requested_format, item_type_text),
                           item_of(attr_destination_kind, item_type_text)};
  status_t status = get_attributes(r->output, asked, 4);
  if (status_failed(status)) return status;
  // Kept in the record because later steps need it: generic_view_end closes this target.
  r->insert_target = asked[0].value.ptr;
  const counted_text label = item_counted_text(asked[1]);
  const std::string_view requested = item_counted_text(asked[2]).view();
  const std::string_view kind = item_counted_text(asked[3]).view();

  host_arg_item supported = item_of(attr_supported_types, item_type_text);
  // An insert target's own list takes precedence over the output's.
  status = get_attributes(r->insert_target ? r->insert_target : r->output, &supported, 1);
  if (status_failed(status)) return status;
  const counted_text list = item_counted_text(supported);
  if (list.length <= 0) {
    issue(message_no_types, label.view());
    return status_graph_no_types;
  }
  // Upper-casing works in place, so it is done on a copy and not on the text the attribute call
  // returned.
  auto copy = static_cast<char *>(graph_pool_allocate(list.length));
  if (copy == nullptr) return status_out_of_memory;
  std::memcpy(copy, list.text, static_cast<size_t>(list.length));
  host_uppercase_in_place(copy, list.length);
  const std::string_view upper(copy, static_cast<size_t>(list.length));
  // Without a comma the whole list is taken. "png,svg" gives "PNG", while ",png" gives an empty
  // first type and is refused below.
  const std::string_view first = upper.substr(0, upper.find(','));
  if (first.empty()) {
    graph_pool_free(copy, list.length);
    issue(message_no_types, label.view());
    return status_graph_no_types;
  }

  const output_options_record *options = r->context ? r->context->options : nullptr;
  std::string_view device;
  if (options && options->device && options->device_length > 0)
    device = std::string_view(options->device, static_cast<size_t>(options->device_length));
  if (device.empty()) device = "STATIC";

  std::string_view chosen = first;
  // Starts from the attribute call's status, so one that is not a failure still reaches the
  // caller.
  status_t result = status;
  // For a static device, no requested format means the first type. With PNG requested, kind
  // MONOSPACE gives PNG, but HTML and other kinds give the first type.
  if (device == "STATIC" || device == "STATICMAP") {
    if (requested.empty())
      chosen = first;
    else if (blank_equal(kind, "MONOSPACE"))
      chosen = listed(monospace_formats, requested) ? requested : first;
    else if (blank_equal(kind, "HTML"))
      chosen = first;
    else
      chosen = listed(static_formats, requested) ? requested : first;
  } else if (listed(upper, device_type_name(device))) {
    // Keeps the last three letters, so VEKEMF is stored as EMF.
    chosen = device == "VEKEMF" ? device.substr(device.size() - 3) : device;
  } else {
    issue(message_device_unsupported, label.view(), device, 2);
    chosen = first;
    result = status_graph_device_unsupported;
  }
  status = store_output_type(view, r, chosen);
  // The chosen type may point into this copy, so it can be freed only after store_output_type has
  // taken its own.
  graph_pool_free(copy, list.length);
  return status_failed(status) ? status : result;
}

// Runs the parent's set-up first, then settles resolution, size and scale in that order, since
// each depends on the one before. It reads the type and vector flag that store_output_type leaves
// in the record.
status_t document_view_setup(void *view, method_binding *binding, int64_t, int64_t count,
                             host_arg_item *items) {
  graph_view_record *r = view_record(view, binding);
  trace_entered(r->options, binding, method_setup);
  status_t status =
      kernel_call_method(view, binding->parent, method_setup, static_cast<int32_t>(count), items);
  if (status_failed(status)) return status;
  // The values are not used here. The query makes set-up fail early when there is no template or
  // it cannot answer.
  template_values names;
  status = query_template(r->graph_template, template_query_set::names, &names);
  if (status_failed(status)) return status;

  host_arg_item resolution = item_of(attr_resolution, item_type_double);
  status = get_attributes(r->output, &resolution, 1);
  if (status_failed(status)) return status;
  r->resolution = resolution.value.d;

  const bool monospace = view_is_monospace(view);
  if (monospace) {
    host_arg_item keep = item_of(attr_keep_resolution, item_type_int);
    status = get_attributes(r->output, &keep, 1);
    if (status_failed(status)) return status;
    // Unless the output keeps its resolution, a monospace view drops to 96 for formats other than
    // these three. A PNG asked for at 300 becomes 96 and ends with scale 1.
    if (keep.value.i == 0) {
      host_arg_item format = item_of(attr_requested_format, item_type_text);
      status = get_attributes(r->output, &format, 1);
      if (status_failed(status)) return status;
      std::string_view f = item_counted_text(format).view();
      if (f != "PDF" && f != "PCL" && f != "SVG") r->resolution = 96;
    }
  }

  host_arg_item size[] = {item_int(attr_default_width, 640), item_int(attr_default_height, 480),
                          item_double(attr_width, 0.0), item_double(attr_height, 0.0)};
  status = kernel_call_method(r->output, nullptr, method_graph_size, 4, size);
  if (status_failed(status)) return status;
  r->width = size[2].value.d;
  r->height = size[3].value.d;
  // Stops before the divisions below. check_geometry must fail here, as it applies the same
  // resolution test, and it supplies the message text.
  if (!(r->resolution > 0 && r->resolution <= max_resolution)) {
    r->scale = 0;
    return check_geometry(r);
  }

  const std::string_view type =
      r->output_type ? std::string_view(r->output_type, static_cast<size_t>(r->output_type_length))
                     : std::string_view();
  if (r->vector == 0) {
    if (monospace && r->resolution < 150 && listed(monospace_raster_150, type)) {
      r->resolution = 150;
      r->scale = 1.5625;
      r->width *= 1.5625;
      r->height *= 1.5625;
    } else {
      // A raster picture keeps its size and only the scale changes: 192 dpi gives 2.
      r->scale = r->resolution / 96;
    }
  } else {
    const double target = (type == "EMF" || type == "SVG") ? 96 : 150;
    // Both sides divide by the old resolution, so it is replaced only afterwards. A PDF 640 wide
    // at 300 dpi becomes 320 at 150 with scale 1.5625; an SVG becomes 204.8 at 96 with scale 1.
    r->width *= target / r->resolution;
    r->height *= target / r->resolution;
    r->resolution = target;
    r->scale = target / 96;
  }
  // Needed after the scaling, which can enlarge a side: 640 at 1 dpi in a PDF becomes 96000, above
  // the limit.
  if (status_t bad = check_geometry(r); status_failed(bad)) return bad;
  return status;
}

}  // namespace vek
