/*
 * The positional lists of an output event (method 5036 of a tagset).
 *
 * Item 0 of the call is the event-variable list: element i stands for the
 * variable named event_variable_names[i].  Item 1 is the option list:
 * element i stands for the option whose attribute id is
 * event_option_codes[i], named by the host's id/name registry.  An element
 * whose id is 0 is absent.  The host fills the lists and the tagset names
 * their elements from these same tables.
 */
#ifndef VEK_HOST_EVENT_LISTS_H
#define VEK_HOST_EVENT_LISTS_H

#include <array>
#include <cstdint>
#include <string_view>

namespace vek {

constexpr int32_t event_variable_count = 222;
constexpr int32_t event_option_count = 152;
/* Option elements from this index on never become fields (the last has id 0). */
constexpr int32_t event_option_named = 151;

/* Elements of the event-variable list that the dispatch and a trigger write. */
constexpr int32_t event_element_name = 24;
constexpr int32_t event_element_empty = 25;
constexpr int32_t event_element_state = 39;
constexpr int32_t event_element_source = 219;

/* Lower case; each text is a literal, so data() is NUL-terminated. */
inline constexpr std::array<std::string_view, event_variable_count> event_variable_names = {
    "text", "type", "name", "dname", "label", "clabel",
    "path", "anchor", "url", "target", "rowspan", "colspan",
    "colstart", "colend", "row", "toclevel", "rawvalue", "missing",
    "colwidth", "scale", "precision", "colcount", "basename", "nobase",
    "event_name", "empty", "encoding", "trantab", "language", "space",
    "split", "author", "operator", "date", "vekversion", "veklongversion",
    "title", "time", "section", "state", "col_id", "ref_id",
    "trigger_name", "xmlschema", "xmldataform", "value", "codebase", "archive",
    "code", "classid", "output_name", "output_label", "hidden", "proc_count",
    "total_proc_count", "page_count", "total_page_count", "firstpage", "proc_name", "data_row",
    "tag_name", "attr_name", "attr_value", "dest_file", "is_stacked", "body_name",
    "body_url", "contents_name", "contents_url", "pages_name", "pages_url", "stylesheet",
    "stylesheet_url", "code_name", "code_url", "data_name", "data_url", "frame_name",
    "frame_url", "pathname", "path_url", "graph_path_name", "graph_path_url", "is_note",
    "is_title", "before", "after", "no_wrap", "alt_desc", "abbrev",
    "acronym", "long_desc", "summary", "caption", "body_title", "contents_title",
    "pages_title", "frame_title", "code_title", "data_title", "stylesheet_title", "in_caption",
    "in_association", "tagset", "tagset_alias", "style", "_value_", "_name_",
    "xmlmetadata", "depth", "level", "parentmember", "valuescount", "shape",
    "coordinate", "dimension", "columnaxis", "rowaxis", "sliceaxis", "page_columns",
    "nocenter", "sectiondata", "vekformat", "unformattedvalue", "unformattedtype", "unformattedwidth",
    "genformat", "position", "suppress_charset", "output_type", "red", "blue",
    "green", "list_index", "dataencoding", "closure", "datatype", "fmtlang",
    "defwidth", "end", "fill", "fuzz", "max", "min",
    "multilabel", "multiplier", "noedit", "notsorted", "prefix", "round",
    "start", "top", "bottom", "right", "left", "keepn",
    "javadate", "javatime", "no_top", "no_bottom", "vmerge", "data_viewer",
    "style_element", "id", "last_stacked_value", "first_stacked_value", "suffix", "grseg",
    "xmlcontrol", "xmlcdata", "xmlparm", "startvalue", "headers", "validated_device",
    "device_type", "region_x", "region_y", "region_raw_x", "region_raw_y", "region_height",
    "region_width", "row_height", "color_name", "alpha", "image_type", "measured_height",
    "measured_width", "page_height", "page_width", "page_left_margin", "page_right_margin", "page_top_margin",
    "page_bottom_margin", "height", "breadth", "x", "y", "interval",
    "bodyext", "body_count", "body_urlname", "body_urlext", "new_file", "baseline",
    "index", "keywords", "category", "status", "comments", "pagebreak",
    "fileref", "columns", "rows", "column_gutter", "row_gutter", "column_widths",
    "row_heights", "vspace", "meta", "source", "alt", "width",
};

inline constexpr std::array<uint32_t, event_option_count> event_option_codes = {
    5135, 678, 809, 3939, 697, 696, 3902, 3903, 3922, 3582,
    3583, 3584, 3581, 1445, 3932, 676, 3916, 3689, 5880, 5881,
    679, 3898, 4476, 2833, 5646, 2032, 146, 3189, 385, 3926,
    3977, 2296, 1862, 5560, 791, 770, 4433, 3976, 2901, 1827,
    3409, 269, 3897, 2332, 1860, 1861, 2930, 5561, 4855, 2892,
    700, 699, 695, 698, 694, 2297, 3434, 551, 686, 5882,
    5883, 5884, 5886, 5885, 667, 3585, 3586, 3587, 3588, 674,
    673, 684, 2198, 3410, 1581, 683, 1716, 2079, 104, 3945,
    690, 675, 1858, 1538, 3909, 3907, 3906, 3908, 2893, 3408,
    3949, 3950, 3948, 3947, 3919, 3373, 2927, 6077, 3974, 3374,
    427, 3578, 668, 669, 670, 3579, 3580, 3577, 3201, 2926,
    2034, 666, 1987, 1781, 2891, 3200, 2925, 1782, 702, 2343,
    2634, 273, 274, 626, 3635, 1779, 687, 685, 2928, 3915,
    681, 254, 691, 689, 3372, 1780, 1798, 1845, 3411, 3412,
    3905, 5136, 5137, 5141, 5140, 5138, 3911, 1820, 2131, 5163,
    105, 0,
};

static_assert(event_variable_names[event_element_name] == "event_name");
static_assert(event_variable_names[event_element_empty] == "empty");
static_assert(event_variable_names[event_element_state] == "state");
static_assert(event_variable_names[event_element_source] == "source");
static_assert(event_option_codes[event_option_named] == 0);

}  // namespace vek

#endif
