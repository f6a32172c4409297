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
  method_element_type = 176,
  /* script objects */
  method_run_script = 3544,
  method_load_module = 5032,
  method_call_function = 5033,
  method_push_arguments = 6134,
  method_debugger_delete = 6135,
  method_after_run = 6136,
};

}  // namespace vek

#endif
