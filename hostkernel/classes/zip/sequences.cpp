/*
 * utils.zipinputsequence over a byte input stream and
 * utils.zipoutputsequence over a byte output stream ({0, object, the byte
 * stream}).
 *
 * Input:  6180 {0, object, out} the next entry object (null after the
 *         last); 136 {0, pointer, buffer} {0, uint, capacity}: the count
 *         read back in the second item, 0 with the end-of-data warning at
 *         the entry's end; 5914 {0, uint, count}: the count skipped back;
 *         5856 ends the current entry; 494 finishes.
 * Output: 5857 {0, object, entry} starts an entry (the sequence keeps the
 *         entry object from then on); 899 {0, pointer, data} {0, uint,
 *         length} adds data; 5856 ends the entry; 494 finishes the archive.
 * The entry objects a sequence makes or is given are ended with it.
 */
#include <sys/stat.h>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "host/zip.h"
#include "hostkernel/classes/host_state.h"
#include "hostkernel/classes/output_items.h"
#include "hostkernel/classes/state_lifecycle.h"
#include "hostkernel/classes/zip/zip_states.h"
#include "hostkernel/files.h"

namespace hk::zip {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

// Sets the message text and returns the matching status together, so that a method can refuse in
// one return statement.
status_t state_fault(const char *what) {
  session::current().inserts().set_for(vek::status_zip_stream_state, {what});
  return vek::status_zip_stream_state;
}

/* ---- input ---------------------------------------------------------- */

status_t input_new(void *context, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  // The stream is checked before the parent's constructor runs, so a refusal leaves no half-made
  // object behind.
  host_arg_item *item = positional(items + 1, count - 1, vek::item_type_object);
  byte_input_state *in = item ? byte_input_of(item->value.ptr) : nullptr;
  if (in == nullptr) return state_fault("a zip input sequence is made over a byte input stream");
  status_t status = vek::parent_construct(context, binding, count, items);
  if (vek::status_failed(status)) return status;
  auto state = std::make_shared<input_sequence_state>();
  // The input goes into the state before the reader, which is built over *state->input. Both then
  // belong to the same state.
  state->input = in->input;
  state->reader = std::make_unique<stream_reader>(*state->input);
  attach_state(items[0].value.ptr, binding, std::move(state));
  items[0].id = vek::attr_out;
  return vek::status_ok;
}

input_sequence_state *input_state(void *object, method_binding *binding) {
  return binding_state<input_sequence_state>(object, binding);
}

/* The reader's facts go to the current entry object (a descriptor's
 * sizes become known at the entry's end). */
void refresh_current(input_sequence_state &s) {
  // Does nothing unless the sequence has a current entry object and the reader still has a current
  // entry. The facts are copied whole, replacing what the object held, so anything set on it
  // through entry_set's facts is lost here.
  if (s.current == nullptr) return;
  if (const entry_facts *f = s.reader->current())
    if (entry_state *e = entry_of(s.current)) e->facts = *f;
}

// Refreshes first, so that the entry object shows what the reader had learned up to the failure.
// The text of the failure names the path of the underlying file.
status_t input_failure(input_sequence_state &s) {
  refresh_current(s);
  return reader_status(s.reader->failure(), s.input->file().path);
}

// Moves the reader on and wraps the entry it finds in a new object. The caller's item is set to
// null before anything can fail, so it holds a pointer only after success.
status_t input_next(void *object, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  input_sequence_state *s = input_state(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  host_arg_item *out = positional(items, count, vek::item_type_object);
  if (out == nullptr) return state_fault("the next entry is given back in an object item");
  out->value.ptr = nullptr;
  if (s->closed) return state_fault("the zip input sequence is finished");
  step r = s->reader->next();
  // Dropped whatever the result, because the reader has left that entry. If it were kept, the next
  // refresh would copy the new entry's facts into the old entry's object.
  s->current = nullptr;
  // The end of the archive is an ok status with a null object; the caller has to test the pointer,
  // not the status.
  if (r == step::end) return vek::status_ok;
  if (r == step::failed) return reader_status(s->reader->failure(), s->input->file().path);
  void *entry = nullptr;
  status_t status = make_entry_object(*s->reader->current(), &entry);
  if (vek::status_failed(status)) return status;
  // The list keeps each entry object until input_term, so objects from earlier calls stay usable
  // after the sequence has moved on.
  s->entries.push_back(entry);
  s->current = entry;
  out->value.ptr = entry;
  return vek::status_ok;
}

status_t input_read(void *object, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  input_sequence_state *s = input_state(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  host_arg_item *buffer = positional(items, count, vek::item_type_pointer);
  host_arg_item *capacity = positional(items, count, vek::item_type_uint);
  // A null buffer is accepted only together with a capacity of 0.
  if (buffer == nullptr || capacity == nullptr || (buffer->value.ptr == nullptr && capacity->value.u > 0))
    return state_fault("a read takes a buffer and its capacity");
  // The one item carries the capacity in and the count out. It is set to 0 once its value is
  // saved, so a read refused for want of a current entry reports 0 bytes and not the capacity.
  size_t want = capacity->value.u;
  capacity->value.u = 0;
  if (s->closed || s->reader->current() == nullptr) return state_fault("no entry of the zip input sequence is current");
  size_t got = 0;
  step r = s->reader->read(buffer->value.ptr, want, &got);
  // Stored before the result is looked at, so bytes delivered ahead of a failure or the entry's
  // end are still counted for the caller.
  capacity->value.u = static_cast<uint32_t>(got);
  if (r == step::failed) return input_failure(*s);
  if (r == step::end) {
    refresh_current(*s);
    return status_end_of_data;
  }
  return vek::status_ok;
}

// Unlike input_read, this gives no warning when the entry ends early: anything but a failure is
// ok. The count handed back is the only sign, for example 300 after asking for 1000 when 300 bytes
// were left.
status_t input_skip(void *object, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  input_sequence_state *s = input_state(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  host_arg_item *n = positional(items, count, vek::item_type_uint);
  if (n == nullptr) return state_fault("a skip takes its count");
  uint64_t want = n->value.u, skipped = 0;
  n->value.u = 0;
  if (s->closed || s->reader->current() == nullptr) return state_fault("no entry of the zip input sequence is current");
  step r = s->reader->skip(want, &skipped);
  n->value.u = static_cast<uint32_t>(skipped);
  if (r == step::failed) return input_failure(*s);
  // Done after every successful skip, because the skip may have reached the end of the entry,
  // where more facts become known.
  refresh_current(*s);
  return vek::status_ok;
}

// The refresh comes before close_entry, while the reader is still on the entry whose facts are
// wanted. The current object is then dropped even if the closing fails, so no later refresh
// touches it. It stays on the entries list.
status_t input_close_entry(void *object, method_binding *binding, int64_t, int64_t, host_arg_item *) {
  input_sequence_state *s = input_state(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  if (s->closed) return state_fault("the zip input sequence is finished");
  refresh_current(*s);
  step r = s->reader->close_entry();
  s->current = nullptr;
  if (r == step::failed) return reader_status(s->reader->failure(), s->input->file().path);
  return vek::status_ok;
}

// Only marks the sequence as finished; the reader and the entry objects remain until input_term,
// and the byte stream is not closed here. A second call changes nothing and is ok.
status_t input_close(void *object, method_binding *binding, int64_t, int64_t, host_arg_item *) {
  input_sequence_state *s = input_state(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  s->closed = true;
  s->current = nullptr;
  return vek::status_ok;
}

/* ---- output --------------------------------------------------------- */

status_t output_new(void *context, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  host_arg_item *item = positional(items + 1, count - 1, vek::item_type_object);
  byte_output_state *out = item ? byte_output_of(item->value.ptr) : nullptr;
  if (out == nullptr) return state_fault("a zip output sequence is made over a byte output stream");
  // The archive needs a regular file. flat_open may have accepted something else for output, such
  // as a FIFO, when the positioned flag was not given, so the descriptor is asked again here,
  // before the object is constructed.
  struct stat st;
  if (::fstat(out->output->file().fd, &st) != 0 || !S_ISREG(st.st_mode))
    return file_failure(vek::status_zip_not_positioned, {out->output->file().path});
  status_t status = vek::parent_construct(context, binding, count, items);
  if (vek::status_failed(status)) return status;
  auto state = std::make_shared<output_sequence_state>();
  state->output = out->output;
  state->writer = std::make_unique<stream_writer>(*state->output);
  attach_state(items[0].value.ptr, binding, std::move(state));
  items[0].id = vek::attr_out;
  return vek::status_ok;
}

output_sequence_state *output_state(void *object, method_binding *binding) {
  return binding_state<output_sequence_state>(object, binding);
}

// Turns the writer's recorded failure into a status with the file's path. No entry object is
// refreshed, unlike in input_failure.
status_t output_failure(output_sequence_state &s) {
  return writer_status(s.writer->failure(), s.output->file().path);
}

// Passes on both halves of the entry state: the facts, and the sizes and CRC that the caller has
// set through entry_set.
status_t output_put(void *object, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  output_sequence_state *s = output_state(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  host_arg_item *item = positional(items, count, vek::item_type_object);
  entry_state *e = item ? entry_of(item->value.ptr) : nullptr;
  if (e == nullptr) return state_fault("an entry is started with a zip entry object");
  if (s->closed) return state_fault("the zip output sequence is finished");
  if (!s->writer->begin(e->facts, e->given)) return output_failure(*s);
  // Reached only when the writer has accepted the entry. An entry that was refused is not on the
  // list, so its end remains the caller's business.
  s->entries.push_back(item->value.ptr);
  return vek::status_ok;
}

status_t output_write(void *object, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  output_sequence_state *s = output_state(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  host_arg_item *data = positional(items, count, vek::item_type_pointer);
  host_arg_item *length = positional(items, count, vek::item_type_uint);
  if (data == nullptr || length == nullptr || (data->value.ptr == nullptr && length->value.u > 0))
    return state_fault("a write takes the data and its length");
  // This status carries no texts, so the inserts are cleared; otherwise those of an earlier
  // failure could appear with it.
  if (s->closed || !s->writer->entry_open()) {
    session::current().inserts().clear();
    return vek::status_zip_no_entry;
  }
  if (!s->writer->write(data->value.ptr, length->value.u)) return output_failure(*s);
  return vek::status_ok;
}

// Without this call the current entry stays open in the writer. A failure of end is reported here,
// but the sequence is not marked closed by it.
status_t output_close_entry(void *object, method_binding *binding, int64_t, int64_t, host_arg_item *) {
  output_sequence_state *s = output_state(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  if (s->closed) return state_fault("the zip output sequence is finished");
  if (!s->writer->end()) return output_failure(*s);
  return vek::status_ok;
}

status_t output_close(void *object, method_binding *binding, int64_t, int64_t, host_arg_item *) {
  output_sequence_state *s = output_state(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  if (s->closed) return vek::status_ok;
  // Set before finish is tried, so finish runs at most once: a second close returns ok even if the
  // first one failed.
  s->closed = true;
  std::string error;
  bool done = s->writer->finish();
  // Three outcomes are told apart. If the archive was not finished, the failure is returned at
  // once without a flush. If it was finished but something still went wrong, the output is flushed
  // first and the failure returned after that. If all went well, only the flush can still fail.
  if (!done && s->writer->finished() == false) return output_failure(*s);
  // A failed flush is reported ahead of a failure the writer still holds.
  if (!s->output->flush(&error)) return file_failure(status_file_error, {s->output->file().path, "written", error});
  if (!done) return output_failure(*s);
  return vek::status_ok;
}

/* The entry objects go before the sequence's state. */
status_t input_term(void *object, method_binding *binding, int64_t id, int64_t count, host_arg_item *items) {
  // The list of entries lives in the state, so it must be worked through before state_object_term
  // lets the state go. An object without a state skips this step but still goes through the shared
  // term.
  if (input_sequence_state *s = input_state(object, binding)) end_objects(s->entries);
  return state_object_term(object, binding, id, count, items);
}

// The entries here were made by the caller and passed to output_put. Once accepted there they are
// ended here, so the caller must not end them as well. Finishing the archive is the work of
// output_close and is not done by this method.
status_t output_term(void *object, method_binding *binding, int64_t id, int64_t count, host_arg_item *items) {
  if (output_sequence_state *s = output_state(object, binding)) end_objects(s->entries);
  return state_object_term(object, binding, id, count, items);
}

}  // namespace

// Both classes answer to the same ids for closing an entry and for finishing, each with its own
// function. Both install their own term in place of the shared one, since ending the entry objects
// depends on it.
void define_sequences(session &s) {
  object_system &objects = s.objects();
  host_class *in = objects.define("UTILS", "ZIPINPUTSEQUENCE", "BASE.OBJECT", host_state_instance_size, 0, nullptr);
  objects.install(in, vek::method_new, input_new, vek::install_kind_constructor);
  objects.install(in, vek::method_term, input_term, vek::install_kind_method);
  objects.install(in, vek::method_zip_next_entry, input_next, vek::install_kind_method);
  objects.install(in, vek::method_read, input_read, vek::install_kind_method);
  objects.install(in, vek::method_skip, input_skip, vek::install_kind_method);
  objects.install(in, vek::method_zip_close_entry, input_close_entry, vek::install_kind_method);
  objects.install(in, vek::method_close, input_close, vek::install_kind_method);
  host_class *out = objects.define("UTILS", "ZIPOUTPUTSEQUENCE", "BASE.OBJECT", host_state_instance_size, 0, nullptr);
  objects.install(out, vek::method_new, output_new, vek::install_kind_constructor);
  objects.install(out, vek::method_term, output_term, vek::install_kind_method);
  objects.install(out, vek::method_zip_put_entry, output_put, vek::install_kind_method);
  objects.install(out, vek::method_write, output_write, vek::install_kind_method);
  objects.install(out, vek::method_zip_close_entry, output_close_entry, vek::install_kind_method);
  objects.install(out, vek::method_close, output_close, vek::install_kind_method);
}

}  // namespace hk::zip
