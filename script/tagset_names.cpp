/*
 * The positional name tables of an event's lists: element i of the
 * event-variable list is the variable event_variable_names[i]; element i of
 * the option list is the option whose id is event_option_codes[i], named
 * by the host.  The last option entry has no id and so no name.
 */
#include "script/tagset_object.h"

namespace vek {

// Pairs a string literal with its length. sizeof counts the terminating null as well, hence the
// minus one: NAME("text") becomes {"text", 4}. The argument has to be a literal or a char array.
// With a char pointer, sizeof would measure the pointer, and every entry would get the same length
// whatever its text. The length is fixed at compile time, so the table needs no set-up code and no
// strlen when a field is named. The macro is undefined right after the table, which keeps so short
// a name out of the code below.
#define NAME(text) {text, sizeof text - 1}

// The order is the contract, since nothing in an entry says which element it names. Counting from
// 0, element 0 is "text", 2 is "name", 12 is "colstart" and 24 is "event_name". A name inserted or
// removed in the middle shifts all later ones, so scripts would read values under the wrong fields
// without an error. trigger_scope also writes list elements by fixed index. With more names than
// event_variable_count the table does not compile, but with fewer it does, and the tail is left
// with null names of length 0.
const event_variable_name event_variable_names[event_variable_count] = {
    NAME("text"), NAME("type"), NAME("name"), NAME("dname"), NAME("label"), NAME("clabel"),
    NAME("path"), NAME("anchor"), NAME("url"), NAME("target"), NAME("rowspan"), NAME("colspan"),
    NAME("colstart"), NAME("colend"), NAME("row"), NAME("toclevel"), NAME("rawvalue"),
    NAME("missing"), NAME("colwidth"), NAME("scale"), NAME("precision"), NAME("colcount"),
    NAME("basename"), NAME("nobase"), NAME("event_name"), NAME("empty"), NAME("encoding"),
    NAME("trantab"), NAME("language"), NAME("space"), NAME("split"), NAME("author"),
    NAME("operator"), NAME("date"), NAME("vekversion"), NAME("veklongversion"), NAME("title"),
    NAME("time"), NAME("section"), NAME("state"), NAME("col_id"), NAME("ref_id"),
    NAME("trigger_name"), NAME("xmlschema"), NAME("xmldataform"), NAME("value"),
    NAME("codebase"), NAME("archive"), NAME("code"), NAME("classid"), NAME("output_name"),
    NAME("output_label"), NAME("hidden"), NAME("proc_count"), NAME("total_proc_count"),
    NAME("page_count"), NAME("total_page_count"), NAME("firstpage"), NAME("proc_name"),
    NAME("data_row"), NAME("tag_name"), NAME("attr_name"), NAME("attr_value"),
    NAME("dest_file"), NAME("is_stacked"), NAME("body_name"), NAME("body_url"),
    NAME("contents_name"), NAME("contents_url"), NAME("pages_name"), NAME("pages_url"),
    NAME("stylesheet"), NAME("stylesheet_url"), NAME("code_name"), NAME("code_url"),
    NAME("data_name"), NAME("data_url"), NAME("frame_name"), NAME("frame_url"),
    NAME("pathname"), NAME("path_url"), NAME("graph_path_name"), NAME("graph_path_url"),
    NAME("is_note"), NAME("is_title"), NAME("before"), NAME("after"), NAME("no_wrap"),
    NAME("alt_desc"), NAME("abbrev"), NAME("acronym"), NAME("long_desc"), NAME("summary"),
    NAME("caption"), NAME("body_title"), NAME("contents_title"), NAME("pages_title"),
    NAME("frame_title"), NAME("code_title"), NAME("data_title"), NAME("stylesheet_title"),
    NAME("in_caption"), NAME("in_association"), NAME("tagset"), NAME("tagset_alias"),
    NAME("style"), NAME("_value_"), NAME("_name_"), NAME("xmlmetadata"), NAME("depth"),
    NAME("level"), NAME("parentmember"), NAME("valuescount"), NAME("shape"), NAME("coordinate"),
    NAME("dimension"), NAME("columnaxis"), NAME("rowaxis"), NAME("sliceaxis"),
    NAME("page_columns"), NAME("nocenter"), NAME("sectiondata"), NAME("vekformat"),
    NAME("unformattedvalue"), NAME("unformattedtype"), NAME("unformattedwidth"),
    NAME("genformat"), NAME("position"), NAME("suppress_charset"), NAME("output_type"),
    NAME("red"), NAME("blue"), NAME("green"), NAME("list_index"), NAME("dataencoding"),
    NAME("closure"), NAME("datatype"), NAME("fmtlang"), NAME("defwidth"), NAME("end"),
    NAME("fill"), NAME("fuzz"), NAME("max"), NAME("min"), NAME("multilabel"),
    NAME("multiplier"), NAME("noedit"), NAME("notsorted"), NAME("prefix"), NAME("round"),
    NAME("start"), NAME("top"), NAME("bottom"), NAME("right"), NAME("left"), NAME("keepn"),
    NAME("javadate"), NAME("javatime"), NAME("no_top"), NAME("no_bottom"), NAME("vmerge"),
    NAME("data_viewer"), NAME("style_element"), NAME("id"), NAME("last_stacked_value"),
    NAME("first_stacked_value"), NAME("suffix"), NAME("grseg"), NAME("xmlcontrol"),
    NAME("xmlcdata"), NAME("xmlparm"), NAME("startvalue"), NAME("headers"),
    NAME("validated_device"), NAME("device_type"), NAME("region_x"), NAME("region_y"),
    NAME("region_raw_x"), NAME("region_raw_y"), NAME("region_height"), NAME("region_width"),
    NAME("row_height"), NAME("color_name"), NAME("alpha"), NAME("image_type"),
    NAME("measured_height"), NAME("measured_width"), NAME("page_height"), NAME("page_width"),
    NAME("page_left_margin"), NAME("page_right_margin"), NAME("page_top_margin"),
    NAME("page_bottom_margin"), NAME("height"), NAME("breadth"), NAME("x"), NAME("y"),
    NAME("interval"), NAME("bodyext"), NAME("body_count"), NAME("body_urlname"),
    NAME("body_urlext"), NAME("new_file"), NAME("baseline"), NAME("index"), NAME("keywords"),
    NAME("category"), NAME("status"), NAME("comments"), NAME("pagebreak"), NAME("fileref"),
    NAME("columns"), NAME("rows"), NAME("column_gutter"), NAME("row_gutter"),
    NAME("column_widths"), NAME("row_heights"), NAME("vspace"), NAME("meta"), NAME("source"),
};

#undef NAME

// These codes are unsorted: position alone ties a code to its element, so they must not be put in
// numeric order. Rows hold ten codes each, except the last, which makes an index easy to read off:
// 679 opens the third row and is element 20, and 5646 four places on is element 24. The closing 0
// is a real entry and belongs to the count. As with the variable names, a surplus code stops the
// build, while a code left out shifts its successors and leaves one more 0 at the end, an element
// without an id.
const uint32_t event_option_codes[event_option_count] = {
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

}  // namespace vek
