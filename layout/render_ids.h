/*
 * The ids of the events a layout sends while rendering and describing, and
 * of the items those events, the caller object and method 451 carry.
 */
#ifndef VEK_LAYOUT_RENDER_IDS_H
#define VEK_LAYOUT_RENDER_IDS_H

#include <cstdint>

namespace vek {

/* Events sent to the output object with host_output_event. */
enum layout_event_id : uint32_t {
  layout_event_line_start = 823,     /* a text line's container opens */
  layout_event_line_end = 825,       /* ... and closes */
  layout_event_text_start = 835,     /* the line's text follows */
  layout_event_text_end = 837,
  layout_event_text = 839,           /* the text with its attributes */
  layout_event_image = 809,
  layout_event_new_page = 948,
  layout_event_region_start = 2747,
  layout_event_region_end = 2748,
  layout_event_cell = 2920,
  layout_event_describe = 6027,
};

/* Methods the layout calls on others. */
constexpr uint32_t method_output_bracket = 451;   /* begin and end of a render, on the output object */
constexpr uint32_t method_replay = 2614;          /* the document manager runs replay code */

enum layout_item_id : uint16_t {
  item_image_name = 102,             /* a quoted image name */
  item_path_text = 138,              /* a path node's text */
  item_variable = 311,               /* a variable's name */
  item_nesting_end = 179,            /* method 451: the render ends */
  item_line_kind = 4119,             /* the container kind of a date or page number */
  item_not_first_page = 355,         /* method 788 */
  item_skip_selection = 442,         /* method 545 */
  item_describe_start = 440,
  item_describe_end = 2723,
  item_description = 296,
  item_describe_notes = 5617,
  item_describe_items = 621,
  item_node_kind = 3124,
  item_page_name = 2701,             /* caller: the page's name */
  item_body_style = 5743,            /* caller: the style holding the variables */
  item_page_style = 6014,            /* caller: the page's style, its parent the body style */
  item_rendering = 4852,             /* set on the caller before a tree is rendered */
  item_row_index = 435,
  item_column_index = 951,
  item_page_header = 5748,
  item_new_page = 949,
  item_document_name = 6010,
  item_replay_mode = 4574,
  item_replay_flags = 2615,
};

}  // namespace vek

#endif
