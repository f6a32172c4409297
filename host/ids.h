/*
 * Attribute, option, method and event ids: one numbering, 16 bits wide in an
 * item and 32 bits wide as a method id.  The ids that several modules use
 * live here; class-specific ids live with their classes.
 */
#ifndef VEK_HOST_IDS_H
#define VEK_HOST_IDS_H

#include <cstdint>

namespace vek {

enum attr_id : uint16_t {
  attr_content = 102,
  attr_pool = 118,
  attr_name = 138,
  attr_environment = 139,
  attr_family = 143,
  attr_out = 144,
  attr_class = 146,
  attr_text = 153,
  attr_count = 158,
  attr_continuation = 174,
  attr_iter_key = 185,
  attr_iter_name = 186,
  attr_iter_value = 187,
  attr_iter_at_end = 188,
  attr_width = 278,
  attr_description = 296,
  attr_style = 380,
  attr_output = 443,
  attr_fileref = 526,
  attr_path = 527,
  attr_height = 924,
  attr_server = 2327,
  attr_content_type = 4759,
  attr_release_mode = 171,         /* release_mode_end_elements: end the objects held */
  /* script objects */
  attr_debug = 116,
  attr_script_options = 642,
  attr_item_block = 646,
  attr_assoc_value = 662,
  attr_item_block_length = 939,
  attr_global_value = 1062,
  attr_debugger_option = 5030,
  attr_profile = 5031,
  attr_result_list = 5034,
  /* tagsets and the output layer they write through */
  attr_event_empty = 845,
  attr_event_state = 1324,
  attr_event_output = 1776,
  attr_event_source = 1810,
  attr_style_items = 1830,
  attr_style_flag = 2342,
  attr_event_options = 2479,
  attr_event_name = 3164,
  attr_stream_kind = 3324,
  /* the output-data object's column information */
  attr_column_type = 103,
  attr_column_length = 289,
  attr_column_format = 340,
  attr_column_number = 349,
  attr_column_info_object = 4004,
};

enum method_id : uint32_t {
  method_set_attributes = 1,
  method_get_attributes = 2,
  method_new = 3,
  method_term = 4,
  method_read = 136,
  method_create_object = 147,
  method_insert = 164,
  method_find = 175,
  method_iterate = 178,
  method_store = 183,
  method_load = 184,
  method_advance = 195,
  method_open = 708,
  method_setup = 733,
  method_render = 788,
  method_insert_content = 809,
  /* collections */
  method_contains_key = 166,
  method_release_elements = 170,   /* with attr_release_mode */
  method_element_type = 176,
  /* script objects */
  method_run_script = 3544,
  method_load_module = 5032,
  method_call_function = 5033,
  method_push_arguments = 6134,
  method_debugger_delete = 6135,
  method_after_run = 6136,
  /* tagsets and the output layer they write through */
  method_push_style = 803,
  method_pop_style = 804,
  method_flush_output = 2408,
  method_new_output_file = 4748,
  method_get_script_attribute = 5035,
  method_do_event = 5036,
  method_add_event_object = 5037,
  method_merge_options = 5038,
  method_trigger = 5039,
  method_with_style = 5040,
  method_set_byvars = 5041,
  method_current_style = 5042,
  method_attach_stream = 5043,
  method_push_stream = 5044,
  method_detach_stream = 5045,
  method_reset_body = 5467,
  method_close_output_file = 5471,
  method_tagset_new_output_file = 5475,
  /* the output-data object: a column's information, a title's BY fields */
  method_column_info = 331,
  method_title_text = 3352,
};

/* A column's type as the column information gives it. */
constexpr int32_t column_type_numeric = 5;
constexpr int32_t column_type_character = 2;

/* Modes of method_release_elements. */
constexpr int32_t release_mode_end_elements = 4;

}  // namespace vek

#endif
