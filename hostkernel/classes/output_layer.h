/*
 * The output layer that tagsets write through: the ids its objects answer
 * and send, its statuses, and the stream kinds.
 *
 *   QEL.OUTPUTDATA   the output-data object: the output folder, new output
 *                    files, the streams by kind, the column information
 *   QEL.EVENTOUTPUT  the event output object: the style stack and the
 *                    current option list of the event being dispatched
 *   QEL.STREAM       a byte stream writing one file of the output folder
 *   QEL.COLUMNINFO   answers the attributes of a column by name
 */
#ifndef VEK_HOSTKERNEL_CLASSES_OUTPUT_LAYER_H
#define VEK_HOSTKERNEL_CLASSES_OUTPUT_LAYER_H

#include <cstdint>
#include <string_view>

#include "host/ids.h"
#include "host/status.h"

namespace hk {

/* Methods the output layer shares with the modules, and its own. */
using vek::method_column_info;
using vek::method_push_style;
using vek::method_pop_style;
using vek::method_flush_output;
using vek::method_title_text;
using vek::method_new_output_file;
using vek::method_do_event;
using vek::method_current_style;
using vek::method_attach_stream;
using vek::method_reset_body;
using vek::method_close_output_file;
constexpr uint32_t method_write = 7101;
constexpr uint32_t method_write_bytes = 7102;

/* Attributes and items. */
using vek::attr_column_type;
using vek::attr_column_length;
using vek::attr_column_format;
using vek::attr_column_number;
using vek::attr_column_info_object;
using vek::attr_event_output;
using vek::attr_style_items;
using vek::attr_event_options;
using vek::attr_stream_kind;
constexpr uint16_t attr_buffer = 504;
constexpr uint16_t attr_buffer_capacity = 937;
constexpr uint16_t attr_byte_count = 939;

using vek::column_type_numeric;
using vek::column_type_character;

/* Statuses. */
constexpr vek::status_t status_output_path_refused = vek::status_code(0x80001040u);
constexpr vek::status_t status_output_write_failed = vek::status_code(0x80001041u);
constexpr vek::status_t status_style_not_pushed = vek::status_code(0x80001042u);
constexpr vek::status_t status_bad_stream_kind = vek::status_code(0x80001043u);
constexpr vek::status_t status_output_file_nested = vek::status_code(0x80001044u);
constexpr vek::status_t status_no_style_name = vek::status_code(0x80001045u);
constexpr vek::status_t status_stream_argument = vek::status_code(0x80001046u);
constexpr vek::status_t status_bad_title_item = vek::status_code(0x80001060u);
constexpr vek::status_t status_no_such_column = vek::status_code(0x80001047u);
constexpr vek::status_t status_output_read_failed = vek::status_code(0x80001048u);
constexpr vek::status_t status_no_attribute_id = vek::status_code(0x80001049u);
/* A read at the end of a stream: a warning with the end-of-data condition. */
constexpr vek::status_t status_stream_at_end = vek::status_code(vek::condition_end_of_data);

/* Stream kinds 1 to 9. */
constexpr int32_t stream_kind_body = 1;
constexpr int32_t stream_kind_first = 1;
constexpr int32_t stream_kind_last = 9;

/* The kind's name ("body", "contents", ..., "fundamental"); empty when the
 * number is no kind. */
std::string_view stream_kind_name(int32_t kind);
/* The kind of a name, without regard to case or trailing blanks; 0 for none. */
int32_t stream_kind_of(std::string_view name);

/* The file a stream of a kind writes until it is given one: NAME.out. */
std::string_view stream_default_file(int32_t kind);

}  // namespace hk

#endif
