/*
 * Ids of the report graphs: the methods and attributes that vekplot's
 * classes answer and that they ask of the template, the view, the output
 * object of a destination and its insert target.
 */
#ifndef VEK_HOST_GRAPH_IDS_H
#define VEK_HOST_GRAPH_IDS_H

#include <cstdint>

namespace vek {

enum graph_method : uint32_t {
  method_template_query = 263,
  method_view_finish = 766,
  method_view_attach = 775,
  method_image_event = 816,
  method_target_close = 850,
  method_file_url = 1992,
  method_style_override = 2535,
  method_view_begin = 2945,
  method_reference_markup = 3694,
  method_render_view = 4237,
  method_release_url = 4291,
  method_graph_size = 5007,
  method_choose_output_type = 5456,
  method_target_query = 5961,
  method_vector_output = 6119,
};

enum graph_attr : uint16_t {
  /* the template */
  attr_graph_ve = 4235,
  attr_graph_report = 4236,
  attr_kpi_index = 309,
  attr_ts_url = 551,
  attr_section = 858,
  attr_print_version = 613,
  attr_template_view_class = 64916,
  /* the output object and its insert target */
  attr_insert_target = 765,
  attr_destination_label = 2752,
  attr_requested_format = 4952,
  attr_destination_kind = 528,
  attr_resolution = 3351,
  attr_keep_resolution = 5623,
  attr_supported_types = 3203,
  attr_default_width = 5008,
  attr_default_height = 5009,
  attr_output_label = 2578,
  attr_target_mode = 2914,
  attr_place = 1012,
  attr_place_kind = 1882,
  attr_alternate_place = 1870,
  attr_alternate_place_kind = 1880,
  attr_catalog = 1866,
  attr_svg_embedding = 771,
  attr_inline_svg_query = 5962,
  attr_inline_query = 5963,
  attr_output_encoding = 5758,
  attr_file_mode = 4790,
  attr_reference_resolution = 4314,
  attr_tagset_name = 2700,
  attr_image_description = 3069,
  attr_deferred_release = 5986,
  attr_script_events = 5083,
  /* items of the views' calls */
  attr_type = 103,
  attr_new_file_flag = 164,
  attr_setup_value = 505,
  attr_key = 507,
  attr_value = 287,
  attr_insert_picture = 4577,
  attr_full_path = 2023,
  attr_inline = 5975,
  attr_base_name = 4933,
  attr_alt_text = 2982,
  attr_reference_flag = 811,
  attr_url_escape = 1993,
  attr_align_end = 458,
  attr_event_code = 4119,
  attr_event_width = 4028,
  attr_event_height = 4029,
  attr_view_output = 776,
  attr_view_flags = 148,
  attr_view_mode = 1864,
  attr_render_type = 4934,
  attr_render_position = 4935,
  attr_image_position = 2950,
  /* the image */
  attr_image_resolution = 2514,
  attr_image_scale = 4578,
  attr_report_name = 2730,
  attr_ve_text = 3318,
  attr_output_type = 2953,
  attr_output_file = 4999,
  attr_vector_flag = 5457,
};

/* Item types of the template query's two leading items. */
constexpr uint16_t item_type_query_head = 26;

/* Event code of an image output event. */
constexpr int32_t image_event_code = 28;

}  // namespace vek

#endif
