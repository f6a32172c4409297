/*
 * Connects the tagset's file requests to streams and to the files of the output folder.
 * define_output_data installs the handlers; the constructor builds one output_data_state and
 * attaches it to the object, and later calls find it again through their binding or, from outside
 * the class, through output_data_of. A request for a new file runs from the name to a resolved
 * path, to the stream of its kind, to that stream's new target, and last to the tagset. The
 * handlers here that reject a kind or a title set the message insert before they return the
 * status.
 */
#include "hostkernel/classes/output_data.h"

#include <cstring>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "hostkernel/by_titles.h"
#include "hostkernel/classes/column_info.h"
#include "hostkernel/classes/event_output.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/host_state.h"
#include "hostkernel/classes/output_items.h"
#include "hostkernel/classes/streams.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

// The length check, the cut and the blank padding in title_text all rely on this one size.
constexpr int64_t title_bytes = 512;

host_class *output_data_class() { return session::current().objects().find("QEL", "OUTPUTDATA"); }

// For installed methods, which are handed their binding; callers that hold just the object use
// output_data_of.
output_data_state *state_of(void *object, const method_binding *binding) {
  return binding_state<output_data_state>(object, binding);
}

/* The kind an item 3324 names, as a number or as a kind name; 0 for none. */
int32_t kind_of_item(const host_arg_item &item) {
  int64_t number = 0;
  // A number counts only if it has a kind name, so an unknown one becomes 0 and is never used as
  // an index into the streams.
  if (item_whole_number(item, &number))
    return stream_kind_name(static_cast<int32_t>(number)).empty() ? 0 : static_cast<int32_t>(number);
  return stream_kind_of(item_view(item));
}

// Shows the rejected kind the way it was given: a number bare, a name in quotes, so 99 and '99'
// can be told apart in the message.
status_t bad_kind(const host_arg_item &item) {
  int64_t number = 0;
  std::string shown = item_whole_number(item, &number) ? std::to_string(number)
                                                       : "'" + std::string(item_view(item)) + "'";
  session::current().inserts().set_for(status_bad_stream_kind, {shown});
  return status_bad_stream_kind;
}

status_t output_data_new(void *context, method_binding *binding, int64_t, int64_t count,
                         host_arg_item *items) {
  // The parent runs first because it creates the object and leaves it in items[0]; before that
  // there is nothing to attach a state to.
  status_t status = vek::kernel_call_parent(context, binding, vek::method_new,
                                            static_cast<int32_t>(count), items);
  if (vek::status_failed(status)) return status;
  void *object = items[0].value.ptr;
  session &s = session::current();
  auto state = std::make_shared<output_data_state>();
  state->self = object;
  state->files = std::make_shared<output_files>(s.options().output_dir);
  // The shared pointer is moved away here, so the rest of the constructor works through st.
  // Attaching comes before the two helper objects are made, so their pointers are stored where
  // output_data_term looks for them; it tests each for null and copes with a state that is only
  // partly filled.
  output_data_state *st = attach_state(object, binding, std::move(state));
  items[0].id = vek::attr_out;
  status = make_event_output(object, &st->event_output);
  if (vek::status_failed(status)) return status;
  status = make_column_info(&st->column_info);
  if (vek::status_failed(status)) return status;
  // Points into the column information object and is valid only as long as that object lives.
  st->columns = column_info_of(st->column_info);
  return status;
}

status_t output_data_term(void *object, method_binding *binding, int64_t, int64_t count,
                          host_arg_item *items) {
  // The helper objects are ended while the state is still attached, then the state is detached,
  // and the parent ends the object itself last. Pointers are cleared along the way so that nothing
  // still looking at the state finds an ended object. Without a state only the parent call
  // remains.
  if (output_data_state *s = state_of(object, binding)) {
    for (void *&stream : s->streams) {
      if (stream) vek::object_term(stream);
      stream = nullptr;
    }
    if (s->event_output) vek::object_term(s->event_output);
    if (s->column_info) vek::object_term(s->column_info);
    s->event_output = s->column_info = nullptr;
    s->columns = nullptr;
    detach_state(object, binding);
  }
  return vek::kernel_call_parent(object, binding, vek::method_term, static_cast<int32_t>(count),
                                 items);
}

status_t new_output_file(void *object, method_binding *binding, int64_t, int64_t count,
                         host_arg_item *items) {
  output_data_state *s = state_of(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  // The tagset may ask for another file while it is being handed this one. The flag turns such a
  // nested request into an error instead of a recursion that would change the stream under the
  // outer call.
  if (s->attaching) return status_output_file_nested;
  std::string_view name;
  int32_t kind = stream_kind_body;
  host_arg_item *kind_item = nullptr;
  // The whole list is walked, so when an item is repeated the last one counts. A missing name
  // stays empty and is refused by resolve.
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    if (item.id == vek::attr_path) name = item_view(item);
    if (item.id == attr_stream_kind) kind_item = &item;
  });
  // The default kind is replaced only when a kind item is present; the assignment sits behind that
  // test on purpose.
  if (kind_item && (kind = kind_of_item(*kind_item)) == 0) return bad_kind(*kind_item);

  std::string path;
  // Kind and name are both checked before any stream is touched, so a refused request leaves the
  // current targets as they were.
  status_t status = s->files->resolve(name, &path);
  if (vek::status_failed(status)) return status;
  void *stream = nullptr;
  status = s->stream(kind, &stream);
  if (vek::status_failed(status)) return status;
  // The stream must point at the new file before the tagset sees it, or output written during the
  // attach call would go to the previous file.
  stream_of(stream)->retarget(s->files->file(path, name));
  if (s->tagset == nullptr) return vek::status_ok;

  // Both items carry id 0, so the tagset's method receives them by position: kind first, then
  // stream.
  host_arg_item attach[2] = {vek::item_int(0, kind), vek::item_object(0, stream)};
  s->attaching = true;
  status = vek::kernel_call_method(s->tagset, nullptr, method_attach_stream, 2, attach);
  // Cleared whether or not the call succeeded; otherwise one failure would block all later
  // requests. The stream keeps its new target even when the tagset reports an error.
  s->attaching = false;
  return status;
}

status_t flush_output(void *object, method_binding *binding, int64_t, int64_t, host_arg_item *) {
  output_data_state *s = state_of(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  // Goes through the files and not the streams, so a file shared by two streams is flushed once.
  s->files->flush_all();
  return vek::status_ok;
}

status_t close_output_file(void *object, method_binding *binding, int64_t, int64_t count,
                           host_arg_item *items) {
  output_data_state *s = state_of(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  host_arg_item *kind_item = vek::find_item(items, static_cast<int32_t>(count), attr_stream_kind);
  // Zero stands for every kind, which works because kind_of_item returns 0 only for a kind that is
  // rejected on the next line.
  int32_t kind = 0;
  if (kind_item && (kind = kind_of_item(*kind_item)) == 0) return bad_kind(*kind_item);
  // Only streams that exist are visited; none is made just to be closed.
  for (int32_t k = stream_kind_first; k <= stream_kind_last; ++k)
    if ((kind == 0 || kind == k) && s->streams[k]) stream_of(s->streams[k])->close_file();
  return vek::status_ok;
}

status_t reset_body(void *object, method_binding *binding, int64_t, int64_t, host_arg_item *) {
  output_data_state *s = state_of(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  void *body = nullptr;
  status_t status = s->stream(stream_kind_body, &body);
  if (vek::status_failed(status)) return status;
  // The default name passes through the same resolve as any other. If that file was opened
  // earlier, it is continued and not emptied. Unlike new_output_file, this does not call the
  // tagset.
  std::string_view name = stream_default_file(stream_kind_body);
  std::string path;
  status = s->files->resolve(name, &path);
  if (vek::status_failed(status)) return status;
  stream_of(body)->retarget(s->files->file(path, name));
  return vek::status_ok;
}

/* A title (one text item of 512 bytes) filled in with the current BY
 * group, in place: cut at a character boundary and blank-padded. */
status_t title_text(void *object, method_binding *binding, int64_t, int64_t count,
                    host_arg_item *items) {
  output_data_state *s = state_of(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  // The text is rewritten in place and the item's length is left alone, so the buffer must have
  // exactly the full size.
  if (count < 1 || items == nullptr || items[0].type != vek::item_type_text ||
      items[0].value.counted.length != title_bytes || items[0].pointer == nullptr) {
    session::current().inserts().set_for(status_bad_title_item, {std::to_string(title_bytes)});
    return status_bad_title_item;
  }
  char *buffer = static_cast<char *>(items[0].pointer);
  const std::string filled = fill_by_title(std::string_view(buffer, title_bytes), s->by_group);
  // The filled text is a separate string, so the buffer can be overwritten. A result of 500 bytes
  // gets 12 blanks; in UTF-8, a two-byte character that starts at offset 511 does not fit, so 511
  // bytes are kept and one blank follows.
  const size_t kept = character_prefix(filled, title_bytes,
                                       session::current().options().charset == session_charset::utf8);
  std::memcpy(buffer, filled.data(), kept);
  std::memset(buffer + kept, ' ', title_bytes - kept);
  return vek::status_ok;
}

// Hands out the pointer the state holds; output_data_term still ends the object, so the receiver
// must not.
status_t column_info_getter(void *object, method_binding *binding, int64_t, int64_t,
                            host_arg_item *item) {
  output_data_state *s = state_of(object, binding);
  if (s == nullptr || s->column_info == nullptr) return vek::status_no_such_attribute;
  item->type = vek::item_type_object;
  item->value.ptr = s->column_info;
  return vek::status_ok;
}

}  // namespace

output_data_state *output_data_of(void *object) {
  return instance_state<output_data_state>(object, output_data_class());
}

status_t make_output_data(void **object) {
  return create_host_object(session::current(), "qel", "outputdata", {}, object);
}

// Only the pointer is stored. Set it to null before the tagset goes away, as new_output_file calls
// through it.
void output_data_set_tagset(void *output_data, void *tagset) {
  if (output_data_state *s = output_data_of(output_data)) s->tagset = tagset;
}

void *output_data_event_output(void *output_data) {
  output_data_state *s = output_data_of(output_data);
  return s ? s->event_output : nullptr;
}

status_t output_data_state::stream(int32_t kind, void **out) {
  *out = nullptr;
  // This test must come before the array access: only kinds with a name are valid indexes into
  // streams. On any failure the caller's pointer stays null.
  if (stream_kind_name(kind).empty()) {
    session::current().inserts().set_for(status_bad_stream_kind, {std::to_string(kind)});
    return status_bad_stream_kind;
  }
  if (streams[kind] == nullptr) {
    status_t status = make_stream(self, kind, {}, &streams[kind]);
    if (vek::status_failed(status)) return status;
  }
  *out = streams[kind];
  return vek::status_ok;
}

void output_data_state::note_event(const output_event &event) {
  // There is no column state until the constructor has finished, nor after the object has been
  // ended.
  if (columns) columns->note_event(event);
}

status_t output_data_stream(void *output_data, int32_t kind, void **stream) {
  *stream = nullptr;
  output_data_state *s = output_data_of(output_data);
  if (s == nullptr) return vek::status_bad_request;
  return s->stream(kind, stream);
}

void output_data_note_event(void *output_data, const output_event &event) {
  if (output_data_state *s = output_data_of(output_data)) s->note_event(event);
}

void define_output_data(session &s) {
  object_system &objects = s.objects();
  // The names must match those in output_data_class, which looks the class up again to find an
  // object's state.
  host_class *c = objects.define("QEL", "OUTPUTDATA", "BASE.OBJECT", host_state_instance_size, 0,
                                 nullptr);
  objects.install(c, vek::method_new, output_data_new, vek::install_kind_constructor);
  objects.install(c, vek::method_term, output_data_term, vek::install_kind_method);
  objects.install(c, method_new_output_file, new_output_file, vek::install_kind_method);
  objects.install(c, method_flush_output, flush_output, vek::install_kind_method);
  objects.install(c, method_close_output_file, close_output_file, vek::install_kind_method);
  objects.install(c, method_reset_body, reset_body, vek::install_kind_method);
  objects.install(c, method_title_text, title_text, vek::install_kind_method);
  objects.install(c, attr_column_info_object, column_info_getter, vek::install_kind_getter);
}

}  // namespace hk
