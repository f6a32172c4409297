/*
 * The tagset's mechanical methods: the stream methods that tell the script
 * where to write (5043, 5044, 5045), the request for a new output file
 * (5475), the methods passed on to the output-data and event output
 * objects (2408, 5467, 5471, 5042), the event objects it keeps (5037), the
 * tables it hands the script (5038, 5041), and its destructor.
 */
#include <cstring>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "frame/kernel_text.h"
#include "host/ids.h"
#include "host/services.h"
#include "script/script_protect.h"
#include "script/tagset_codes.h"
#include "script/tagset_methods.h"
#include "script/tagset_object.h"

namespace vek {

namespace {

/* Items of the new-output-file request whose meaning is the host's: the
 * tagset sends them as it received them. */
constexpr uint16_t attr_new_file_mark = 164;   /* always 1 */
// Sits last in the request that new_output_file builds, so leaving it out is only a matter of
// sending a smaller count.
constexpr uint16_t attr_file_text_784 = 784;   /* sent only when not empty */
constexpr uint16_t attr_file_text_791 = 791;
constexpr uint16_t attr_file_text_1993 = 1993;
// Stands in when the caller gives no content type or an empty one.
constexpr char default_content_type[] = "application/xml;charset=utf-8";

/* Stream kinds 1 to 9 and their names. */
constexpr const char *stream_kind_names[] = {
    "body", "contents", "pages", "frame", "stylesheet", "code", "data", "default", "fundamental",
};
// Must equal the number of entries in stream_kind_names, because stream_kind_name checks a kind
// against it before indexing the array.
constexpr int32_t stream_kind_count = 9;
/* A new output file names one of the first seven kinds, else the last. */
constexpr int32_t file_kind_named = 7;
// Also what "default", an unknown name and a missing name come to, since file_kind compares only
// the first seven entries.
constexpr int32_t file_kind_other = 9;

// For null-terminated text only. The length is narrowed to 16 bits, which suits the short function
// names, kind names and content type passed here.
host_arg_item text_item(uint16_t id, const char *text) {
  return item_text(id, text, static_cast<uint16_t>(std::strlen(text)));
}

const stored_text &tagset_name(const tagset_object *ts) { return ts->script.script_name; }

// The id attr_global_value sets this item apart from plain text arguments, which carry id 0. A
// tagset without a name gives a null text of length 0, so a stale length is never paired with a
// null pointer.
host_arg_item tagset_table_item(const tagset_object *ts) {
  const stored_text &name = tagset_name(ts);
  return item_text(attr_global_value, name.text, name.text ? name.length : 0);
}

/* --- streams ------------------------------------------------------------------- */

/* The kind's name, or null when the item holds no kind. */
const char *stream_kind_name(const host_arg_item &item, int32_t *kind) {
  *kind = 0;
  // The kind stays 0 for an item of another type, so the refusal then reports 0. An integer out of
  // range is stored before it is refused, so 12 is reported as 12.
  if (item_type_canonical(item.type) != item_type_int) return nullptr;
  *kind = item.value.i;
  if (*kind < 1 || *kind > stream_kind_count) return nullptr;
  // Kinds count from 1 and the array from 0: kind 1 is "body", kind 9 is "fundamental".
  return stream_kind_names[*kind - 1];
}

// Always returns a failure: the stream-kind status with the number as its message insert, or the
// reason the insert could not be set.
status_t refuse_kind(int32_t kind) {
  char text[16];
  int32_t length = host_format_text(text, sizeof text, "%d", kind);
  // The formatter's result is brought into 0 to 15 before it is used as a length. A 32-bit integer
  // needs at most 11 characters, as in -2147483648, so the buffer has room to spare.
  if (length < 0) length = 0;
  if (length >= static_cast<int32_t>(sizeof text)) length = sizeof text - 1;
  status_t inserts = host_set_message_inserts(1, text, static_cast<int64_t>(length));
  return status_failed(inserts) ? inserts : status_tagset_stream_kind;
}

/* Calls the stream function with the kind's name and, for attach, the stream. */
status_t call_stream_function(void *object, const char *function, int64_t count,
                              host_arg_item *items, bool with_stream) {
  // Attach needs two items, the kind and the stream; push and detach need the kind alone. The
  // count is checked before items[0] or items[1] is read.
  if (count < (with_stream ? 2 : 1) || items == nullptr) return status_bad_request;
  int32_t kind = 0;
  const char *kind_name = stream_kind_name(items[0], &kind);
  // The kind is judged before the stream, so a call with both wrong is answered with the kind's
  // message.
  if (kind_name == nullptr) return refuse_kind(kind);
  if (with_stream && items[1].type != item_type_object) return status_bad_request;
  // The function's name leads and its arguments follow. Without a stream the third element is an
  // empty filler, which the count of 2 keeps out of the call.
  host_arg_item call[3] = {text_item(0, function), text_item(0, kind_name),
                           with_stream ? item_object(0, items[1].value.ptr) : host_arg_item{}};
  return kernel_call_method(object, nullptr, method_call_function, with_stream ? 3 : 2, call);
}

/* --- new output file --------------------------------------------------------------- */

struct file_request {
  // Each text starts empty but already carries its id, so a field the caller never supplied can be
  // sent as it stands.
  host_arg_item content_type = item_text(attr_content_type, nullptr, 0);
  host_arg_item kind = item_text(attr_stream_kind, nullptr, 0);
  host_arg_item text_784 = item_text(attr_file_text_784, nullptr, 0);
  host_arg_item text_1993 = item_text(attr_file_text_1993, nullptr, 0);
  host_arg_item text_791 = item_text(attr_file_text_791, nullptr, 0);
};

// An item that is not text is passed over and leaves the earlier value in place. The kept item
// takes over the incoming id, which matters for the path, see new_output_file.
void keep_text(host_arg_item &kept, const host_arg_item &item) {
  if (item_type_canonical(item.type) != item_type_text) return;
  kept = item_text(item.id, item_text_pointer(item), static_cast<uint16_t>(item_text_length(item)));
}

/* The kind a kind name asks for. */
int32_t file_kind(const host_arg_item &kind) {
  int32_t length = item_text_length(kind);
  if (length <= 0 || kind.pointer == nullptr) return file_kind_other;
  char name[tagset_name_limit];
  // The copy is bounded by the buffer. It is made at all because lowercasing works in place and
  // must not change the caller's text.
  if (length > tagset_name_limit) length = tagset_name_limit;
  std::memcpy(name, kind.pointer, static_cast<size_t>(length));
  host_lowercase_in_place(name, length);
  // Case and trailing padding do not count: "Data  " is lowercased, trimmed to 4 characters and
  // matches "data", kind 7.
  length = static_cast<int32_t>(kernel_trimmed_length(name, static_cast<uint64_t>(length)));
  for (int32_t k = 1; k <= file_kind_named; ++k) {
    const char *candidate = stream_kind_names[k - 1];
    // Lengths are compared first, so a mere beginning such as "cont" does not match "contents",
    // and memcmp stays within both texts.
    if (static_cast<size_t>(length) == std::strlen(candidate) &&
        std::memcmp(name, candidate, static_cast<size_t>(length)) == 0)
      return k;
  }
  return file_kind_other;
}

// The first item is the path by position. The others are recognised by id, so their order is free
// and unknown ids are dropped. The caller has already turned a null list into a count of 0, and
// such a request still goes out, with an empty path and the defaults.
status_t new_output_file(tagset_object *ts, int64_t count, host_arg_item *items) {
  if (ts->output_data_object == nullptr) return status_tagset_no_output_data;
  file_request request;
  if (count > 1) {
    for_each_item(items + 1, static_cast<int32_t>(count - 1), [&](host_arg_item &item) {
      switch (item.id) {
        case attr_content_type: keep_text(request.content_type, item); break;
        case attr_stream_kind: keep_text(request.kind, item); break;
        case attr_file_text_784: keep_text(request.text_784, item); break;
        case attr_file_text_1993: keep_text(request.text_1993, item); break;
        case attr_file_text_791: keep_text(request.text_791, item); break;
        default: break;
      }
    });
  }
  host_arg_item path = item_text(attr_path, nullptr, 0);
  if (count >= 1) keep_text(path, items[0]);
  // The first item may arrive under any id, and keep_text has copied that id, so the path's own is
  // put back.
  path.id = attr_path;
  if (item_text_length(request.content_type) == 0)
    request.content_type = text_item(attr_content_type, default_content_type);

  // The kind arrives as a name but leaves as a number: "Pages" is sent as 3.
  host_arg_item file[7] = {
      item_int(attr_new_file_mark, 1),
      path,
      request.content_type,
      item_int(attr_stream_kind, file_kind(request.kind)),
      request.text_1993,
      request.text_791,
      request.text_784,
  };
  const int32_t sent = item_text_length(request.text_784) > 0 ? 7 : 6;
  return kernel_call_method(ts->output_data_object, nullptr, method_new_output_file, sent, file);
}

/* --- the tables the script is handed ------------------------------------------------ */

status_t call_with_table(void *object, tagset_object *ts, const char *function, int64_t count,
                         host_arg_item *items) {
  // The object's type is checked before its pointer is read from the value, as an item of another
  // type would hold something else there.
  if (count < 1 || items == nullptr || items[0].type != item_type_object)
    return status_bad_request;
  // The script function receives the tagset's table first and the caller's object second.
  host_arg_item call[3] = {text_item(0, function), tagset_table_item(ts),
                           item_object(attr_assoc_value, items[0].value.ptr)};
  return kernel_call_method(object, nullptr, method_call_function, 3, call);
}

/* --- the destructor -------------------------------------------------------------- */

void end_event_collection(tagset_object *ts) {
  /* Out of the field first: the events it ends find no collection to leave. */
  void *collection = ts->event_collection;
  if (collection == nullptr) return;
  ts->event_collection = nullptr;
  host_arg_item release = item_int(attr_release_mode, release_mode_end_elements);
  // The elements are released while the collection still exists, and the collection itself ends
  // afterwards. The status is not looked at, so a failed release does not keep the collection
  // alive.
  kernel_call_method(collection, nullptr, method_release_elements, 1, &release);
  object_term(collection);
}

}  // namespace

status_t tagset_attach_stream(void *object, method_binding *, int64_t, int64_t count,
                              host_arg_item *items) {
  return method_barrier(
      [&] { return call_stream_function(object, "attach_stream", count, items, true); });
}

status_t tagset_push_stream(void *object, method_binding *, int64_t, int64_t count,
                            host_arg_item *items) {
  return method_barrier(
      [&] { return call_stream_function(object, "push_stream", count, items, false); });
}

status_t tagset_detach_stream(void *object, method_binding *, int64_t, int64_t count,
                              host_arg_item *items) {
  return method_barrier(
      [&] { return call_stream_function(object, "detach_stream", count, items, false); });
}

status_t tagset_new_output_file(void *object, method_binding *binding, int64_t, int64_t count,
                                host_arg_item *items) {
  // A null list counts as no items, whatever count says, so new_output_file can index by count
  // alone.
  return method_barrier(
      [&] { return new_output_file(tagset_of(object, binding), items ? count : 0, items); });
}

status_t tagset_forward_to_output_data(void *object, method_binding *binding, int64_t id,
                                       int64_t count, host_arg_item *items) {
  return method_barrier([&]() -> status_t {
    void *output_data = tagset_of(object, binding)->output_data_object;
    if (output_data == nullptr) return status_tagset_no_output_data;
    // The incoming id is passed on unchanged, so one function can be bound to several methods and
    // each reaches its namesake on the output-data object.
    return kernel_call_method(output_data, nullptr, static_cast<uint32_t>(id),
                              static_cast<int32_t>(count), items);
  });
}

status_t tagset_reset_body(void *object, method_binding *binding, int64_t id, int64_t count,
                           host_arg_item *items) {
  return method_barrier([&]() -> status_t {
    tagset_object *ts = tagset_of(object, binding);
    if (ts->output_data_object == nullptr) return status_tagset_no_output_data;
    // The output-data object acts first, and only if it succeeds is the body stream attached. A
    // missing event output object is therefore reported after this call has been made.
    status_t status = kernel_call_method(ts->output_data_object, nullptr,
                                         static_cast<uint32_t>(id), static_cast<int32_t>(count),
                                         items);
    if (status_failed(status)) return status;
    if (ts->event_output_object == nullptr) return status_tagset_no_event_output;
    // Kind 1 is "body". The call goes through the object's own attach method, so the script's
    // attach_stream is told where the body is now written.
    host_arg_item attach[2] = {item_int(0, 1), item_object(0, ts->event_output_object)};
    return kernel_call_method(object, nullptr, method_attach_stream, 2, attach);
  });
}

status_t tagset_forward_to_event_output(void *object, method_binding *binding, int64_t id,
                                        int64_t count, host_arg_item *items) {
  return method_barrier([&]() -> status_t {
    void *event_output = tagset_of(object, binding)->event_output_object;
    if (event_output == nullptr) return status_tagset_no_event_output;
    return kernel_call_method(event_output, nullptr, static_cast<uint32_t>(id),
                              static_cast<int32_t>(count), items);
  });
}

status_t tagset_add_event_object(void *object, method_binding *binding, int64_t, int64_t count,
                                 host_arg_item *items) {
  return method_barrier([&]() -> status_t {
    tagset_object *ts = tagset_of(object, binding);
    if (count < 1 || items == nullptr || items[0].type != item_type_object ||
        ts->event_collection == nullptr)
      return status_bad_request;
    // A fresh item with id 0 carries just the pointer, so the id the caller used does not reach
    // the collection.
    host_arg_item event = item_object(0, items[0].value.ptr);
    return kernel_call_method(ts->event_collection, nullptr, method_insert, 1, &event);
  });
}

status_t tagset_merge_options(void *object, method_binding *binding, int64_t, int64_t count,
                              host_arg_item *items) {
  return method_barrier([&] {
    return call_with_table(object, tagset_of(object, binding), "merge_options", count, items);
  });
}

status_t tagset_set_byvars(void *object, method_binding *binding, int64_t, int64_t count,
                           host_arg_item *items) {
  return method_barrier([&] {
    return call_with_table(object, tagset_of(object, binding), "set_byvars", count, items);
  });
}

status_t tagset_term(void *object, method_binding *binding, int64_t, int64_t count,
                     host_arg_item *items) {
  // Events end here, before the parent has its turn, while the script part at the start of the
  // object is still in place. The two output objects are only forgotten, not ended.
  method_barrier([&] {
    tagset_object *ts = tagset_of(object, binding);
    end_event_collection(ts);
    ts->event_output_object = nullptr;
    ts->output_data_object = nullptr;
    return status_ok;
  });
  // A barrier of its own, so the parent's destructor runs even when the tagset's part has failed.
  // Neither outcome is returned: the method reports success in any case.
  method_barrier([&] {
    return kernel_call_parent(object, binding, method_term, static_cast<int32_t>(count), items);
  });
  return status_ok;
}

}  // namespace vek
