#include "graph/image_calls.h"

#include <cstring>

#include "frame/dispatch.h"
#include "host/graph_ids.h"
#include "host/ids.h"
#include "host/services.h"

namespace vek {

void *make_string(std::string_view text) {
  return host_make_string(text.data(), static_cast<int32_t>(text.size()));
}

status_t create_image(void *view, const graph_view_record *r, const char *family,
                      int32_t position, void **image) {
  *image = nullptr;
  host_arg_item items[] = {
      item_text(attr_family, family),
      item_text(attr_class, "TarnGraphImage"),
      item_object(attr_out, nullptr),
      item_int(attr_image_position, position),
      item_double(attr_image_resolution, r->resolution),
      item_double(attr_image_scale, r->scale),
      item_int(attr_width, static_cast<int32_t>(r->width)),
      item_int(attr_height, static_cast<int32_t>(r->height)),
      item_object(attr_output, r->output),
  };
  status_t status = kernel_call_method(class_manager_long(view), nullptr, method_create_object, 9,
                                       items);
  if (!status_failed(status)) *image = items[2].value.ptr;
  return status;
}

status_t render_image(void *image, const template_values &v, void *type_string,
                      std::string_view picture_path, int32_t vector, const host_arg_item *last) {
  host_arg_item items[9] = {
      item_address(attr_report_name, item_type_host_string, make_string(v.report.view())),
      item_address(attr_ve_text, item_type_host_string, make_string(v.ve.view())),
      item_int(attr_kpi_index, v.kpi_index),
      item_address(attr_output_type, item_type_host_string, type_string),
      item_text(attr_output_file, picture_path.data(), static_cast<uint16_t>(picture_path.size())),
      item_int(attr_vector_flag, vector),
      item_address(attr_ts_url, item_type_host_string, make_string(v.ts_url.view())),
      item_int(attr_section, v.section),
  };
  int32_t count = 8;
  if (last) items[count++] = *last;
  return kernel_call_method(image, nullptr, method_render, count, items);
}

void end_image(void *image) {
  if (image) object_term(image);
}

}  // namespace vek
