/*
 * Puts a byte stream object on a file of an output folder. The constructor turns its items into a
 * stream_state that holds a kind and a shared output_file; the method handlers fetch that state
 * from the binding, check their items and pass the work on. Writes go through the output_file,
 * while reads use a separate FILE opened on the same path at the first read, so pending writes are
 * flushed before reading. make_stream is the way in for C++ callers and ends in the same
 * constructor, once define_streams has installed the class.
 */
#include "hostkernel/classes/streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/host_state.h"
#include "hostkernel/classes/output_data.h"
#include "hostkernel/classes/output_items.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

host_class *stream_class() { return session::current().objects().find("QEL", "STREAM"); }

// Leaves the method's name and the items it takes as inserts for status_stream_argument and
// returns that status, so a handler can fail in one statement.
status_t argument_fault(const char *method, const char *takes) {
  session::current().inserts().set_for(status_stream_argument, {method, takes});
  return status_stream_argument;
}

status_t stream_new(void *context, method_binding *binding, int64_t, int64_t count,
                    host_arg_item *items) {
  // The parent has to run first: it puts the new object in items[0], and the state is attached to
  // that object below.
  status_t status = vek::kernel_call_parent(context, binding, vek::method_new,
                                            static_cast<int32_t>(count), items);
  if (vek::status_failed(status)) return status;
  void *object = items[0].value.ptr;

  output_data_state *owner = nullptr;
  int64_t kind = stream_kind_body;
  std::string_view name;
  vek::item_walk walk(items + 1, static_cast<int32_t>(count - 1));
  // A kind may come as a number or as a name. A name that is no kind gives 0, which the check
  // after the loop refuses.
  while (host_arg_item *item = walk.next()) {
    if (item->id == vek::attr_output && item->type == vek::item_type_object)
      owner = output_data_of(item->value.ptr);
    else if (item->id == attr_stream_kind && !item_whole_number(*item, &kind))
      kind = stream_kind_of(item_view(*item));
    else if (item->id == vek::attr_path)
      name = item_view(*item);
  }
  if (owner == nullptr) return argument_fault("new", "the output-data object as item 443");
  if (stream_kind_name(static_cast<int32_t>(kind)).empty()) {
    session::current().inserts().set_for(status_bad_stream_kind, {std::to_string(kind)});
    return status_bad_stream_kind;
  }
  if (name.empty()) name = stream_default_file(static_cast<int32_t>(kind));
  std::string path;
  status = owner->files->resolve(name, &path);
  if (vek::status_failed(status)) return status;
  auto state = std::make_shared<stream_state>(static_cast<int32_t>(kind), owner->files,
                                              owner->files->file(path, name));
  attach_state(object, binding, std::move(state));
  items[0].id = vek::attr_out;
  return vek::status_ok;
}

status_t stream_term(void *object, method_binding *binding, int64_t, int64_t count,
                     host_arg_item *items) {
  // The state is detached while the object still exists, since the parent's call ends it.
  detach_state(object, binding);
  return vek::kernel_call_parent(object, binding, vek::method_term, static_cast<int32_t>(count),
                                 items);
}

status_t stream_write(void *object, method_binding *binding, int64_t, int64_t count,
                      host_arg_item *items) {
  stream_state *s = binding_state<stream_state>(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  if (count != 1 || items == nullptr || !item_is_text(items[0]))
    return argument_fault("write", "one text item");
  std::string_view text = item_view(items[0]);
  return s->write(text.data(), text.size());
}

status_t stream_write_bytes(void *object, method_binding *binding, int64_t, int64_t count,
                            host_arg_item *items) {
  stream_state *s = binding_state<stream_state>(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  const void *bytes = nullptr;
  // -1 stands for a missing or non-integer count, which the check below refuses. A count of 0 is
  // accepted even without a bytes pointer.
  int64_t length = -1;
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    if (item.id == attr_buffer && item.type == vek::item_type_pointer) bytes = item.value.ptr;
    if (item.id == attr_byte_count && !item_whole_number(item, &length)) length = -1;
  });
  if (length < 0 || (length > 0 && bytes == nullptr))
    return argument_fault("write_bytes", "the bytes as item 504 and their count as item 939");
  return s->write(bytes, static_cast<size_t>(length));
}

status_t stream_read(void *object, method_binding *binding, int64_t, int64_t count,
                     host_arg_item *items) {
  stream_state *s = binding_state<stream_state>(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  void *buffer = nullptr;
  int64_t capacity = -1;
  host_arg_item *result = nullptr;
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    if (item.id == attr_buffer && item.type == vek::item_type_pointer) buffer = item.value.ptr;
    if (item.id == attr_buffer_capacity && !item_whole_number(item, &capacity)) capacity = -1;
    if (item.id == attr_byte_count) result = &item;
  });
  // stream_state::read takes and reports an int32_t, hence the upper limit. A capacity of 0 passes
  // and reads nothing.
  if (buffer == nullptr || capacity < 0 || capacity > INT32_MAX || result == nullptr)
    return argument_fault("read", "a buffer as item 504, its capacity as 937 and item 939");
  int32_t got = 0;
  status_t status = s->read(buffer, static_cast<int32_t>(capacity), &got);
  // The count item is set whatever the status, and holds 0 at the end of the file or after a
  // failure.
  result->type = vek::item_type_int;
  result->value.i = got;
  return status;
}

status_t stream_kind_getter(void *object, method_binding *binding, int64_t, int64_t,
                            host_arg_item *item) {
  stream_state *s = binding_state<stream_state>(object, binding);
  if (s == nullptr) return vek::status_no_such_attribute;
  item->type = vek::item_type_int;
  item->value.i = s->kind();
  return vek::status_ok;
}

status_t stream_path_getter(void *object, method_binding *binding, int64_t, int64_t,
                            host_arg_item *item) {
  stream_state *s = binding_state<stream_state>(object, binding);
  if (s == nullptr) return vek::status_no_such_attribute;
  const std::string &name = s->file().name();
  item->type = vek::item_type_text;
  // The item's length has 16 bits, so a name over 65535 bytes is cut. The pointer leads to the
  // file's own name, not to a copy, so the text must not be used once that output_file is gone.
  item->value.counted.length = static_cast<uint16_t>(std::min<size_t>(name.size(), UINT16_MAX));
  item->pointer = const_cast<char *>(name.data());
  return vek::status_ok;
}

}  // namespace

// Closes just the stream's own reader. The output_file is shared, so the stream drops its hold on
// it without calling close.
stream_state::~stream_state() { close_reader(); }

status_t stream_state::write(const void *bytes, size_t count) {
  return file_->write(bytes, count);
}

void stream_state::close_reader() {
  if (reader_) std::fclose(reader_);
  reader_ = nullptr;
}

// An open reader belongs to the old file, so it is closed first; the next read opens the new file
// at its beginning.
void stream_state::retarget(std::shared_ptr<output_file> file) {
  close_reader();
  file_ = std::move(file);
}

// Unlike the destructor, this closes the output_file itself, which also affects others that share
// it. The stream keeps its pointer to it.
void stream_state::close_file() {
  close_reader();
  file_->close();
}

// Continues where the last read stopped, as reader_ stays open between calls. For a file of 10
// bytes and a capacity of 8, successive calls give 8 bytes, then 2, then 0 with
// status_stream_at_end.
status_t stream_state::read(void *buffer, int32_t capacity, int32_t *count) {
  *count = 0;
  if (reader_ == nullptr) {
    file_->flush();
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, and
    // O_CLOEXEC keeps the descriptor from passing to a program started with exec.
    int fd = ::open(file_->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      reader_ = ::fdopen(fd, "rb");
      // fdopen takes over the descriptor only when it succeeds, so after a failure it has to be
      // closed here.
      if (reader_ == nullptr) ::close(fd);
    }
    if (reader_ == nullptr) {
      session::current().inserts().set_for(status_output_read_failed,
                                           {file_->name(), std::strerror(errno)});
      return status_output_read_failed;
    }
  } else {
    file_->flush(); /* bytes written since the last read are read too */
  }
  size_t got = capacity > 0 ? std::fread(buffer, 1, static_cast<size_t>(capacity), reader_) : 0;
  // An error is reported when no byte came. After a partial read the caller gets those bytes with
  // vek::status_ok.
  if (got == 0 && std::ferror(reader_)) {
    session::current().inserts().set_for(status_output_read_failed,
                                         {file_->name(), std::strerror(errno)});
    return status_output_read_failed;
  }
  // A capacity of 0 also yields no bytes but says nothing about the end, so it falls through to
  // vek::status_ok.
  if (got == 0 && capacity > 0) {
    std::clearerr(reader_); /* later writes can still be read */
    return status_stream_at_end;
  }
  *count = static_cast<int32_t>(got);
  return vek::status_ok;
}

stream_state *stream_of(void *object) {
  return instance_state<stream_state>(object, stream_class());
}

status_t make_stream(void *output_data, int32_t kind, std::string_view name, void **stream) {
  *stream = nullptr;
  // The name travels in a text item with a 16-bit length; the cast below would cut a longer one.
  if (name.size() > UINT16_MAX) return vek::status_bad_request;
  host_arg_item output = vek::item_object(vek::attr_output, output_data);
  host_arg_item kind_item = vek::item_int(attr_stream_kind, kind);
  // Without a path item stream_new picks the kind's default file.
  if (name.empty()) return create_host_object(session::current(), "qel", "stream", {output, kind_item}, stream);
  host_arg_item path = vek::item_text(vek::attr_path, name.data(), static_cast<uint16_t>(name.size()));
  return create_host_object(session::current(), "qel", "stream", {output, kind_item, path}, stream);
}

void define_streams(session &s) {
  object_system &objects = s.objects();
  host_class *c = objects.define("QEL", "STREAM", "BASE.OBJECT", host_state_instance_size, 0,
                                 nullptr);
  // stream_state cannot be made without a kind and a file, so this class has its own constructor
  // in place of the one define_state_class installs.
  objects.install(c, vek::method_new, stream_new, vek::install_kind_constructor);
  objects.install(c, vek::method_term, stream_term, vek::install_kind_method);
  objects.install(c, method_write, stream_write, vek::install_kind_method);
  objects.install(c, method_write_bytes, stream_write_bytes, vek::install_kind_method);
  objects.install(c, vek::method_read, stream_read, vek::install_kind_method);
  objects.install(c, attr_stream_kind, stream_kind_getter, vek::install_kind_getter);
  objects.install(c, vek::attr_path, stream_path_getter, vek::install_kind_getter);
}

}  // namespace hk
