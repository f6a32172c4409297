/*
 * utils.byteinputstream and utils.byteoutputstream: the bytes of a flat
 * file opened for input or output ({0, object, the flat-file stream}).
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frame/dispatch.h"
#include "host/zip.h"
#include "hostkernel/classes/host_state.h"
#include "hostkernel/classes/state_lifecycle.h"
#include "hostkernel/classes/zip/zip_states.h"

namespace hk::zip {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

constexpr size_t output_block = 1 << 18;

status_t stream_fault(const char *what) {
  session::current().inserts().set_for(vek::status_zip_stream_state, {what});
  return vek::status_zip_stream_state;
}

/* The open flat file of the constructor's object item. */
status_t flat_file_item(host_arg_item *items, int64_t count, bool output, std::shared_ptr<flat_file> *file) {
  // Item 0 takes the new object, so the search for the flat file starts at item 1.
  host_arg_item *item = positional(items + 1, count - 1, vek::item_type_object);
  flat_file_state *flat = item ? flat_file_of(item->value.ptr) : nullptr;
  if (flat == nullptr) return stream_fault("a byte stream is made over a flat-file stream");
  if (!flat->file || flat->file->output != output)
    return stream_fault(output ? "the flat-file stream is not open for output" : "the flat-file stream is not open for input");
  *file = flat->file;
  return vek::status_ok;
}

// The flat file is checked before the parent constructs the object, so a wrong item leaves nothing
// to undo. The stream shares ownership of the file, which therefore lives at least as long as the
// stream's state.
status_t input_new(void *context, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  std::shared_ptr<flat_file> file;
  status_t status = flat_file_item(items, count, false, &file);
  if (vek::status_failed(status)) return status;
  status = vek::parent_construct(context, binding, count, items);
  if (vek::status_failed(status)) return status;
  auto state = std::make_shared<byte_input_state>();
  state->input = std::make_shared<byte_input>(std::move(file));
  attach_state(items[0].value.ptr, binding, std::move(state));
  items[0].id = vek::attr_out;
  return vek::status_ok;
}

status_t output_new(void *context, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  std::shared_ptr<flat_file> file;
  status_t status = flat_file_item(items, count, true, &file);
  if (vek::status_failed(status)) return status;
  status = vek::parent_construct(context, binding, count, items);
  if (vek::status_failed(status)) return status;
  auto state = std::make_shared<byte_output_state>();
  state->output = std::make_shared<byte_output>(std::move(file));
  attach_state(items[0].value.ptr, binding, std::move(state));
  items[0].id = vek::attr_out;
  return vek::status_ok;
}

// Looked up by name in the current session at each call, so define_byte_streams must have run
// first.
host_class *input_class() { return session::current().objects().find("UTILS", "BYTEINPUTSTREAM"); }
host_class *output_class() { return session::current().objects().find("UTILS", "BYTEOUTPUTSTREAM"); }

}  // namespace

// Makes one read of at most one record length: with a record length of 512 and a capacity of 4096
// it asks for 512 bytes. A short read is returned as it is; for a capacity above 0, true with got
// at 0 means the end of the file.
bool byte_input::read(void *buffer, size_t capacity, size_t *got, std::string *error) {
  *got = 0;
  size_t want = std::min(capacity, static_cast<size_t>(file_->record_length));
  ssize_t n;
  do n = ::read(file_->fd, buffer, want);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    *error = file_->path + " could not be read: " + std::strerror(errno);
    return false;
  }
  *got = static_cast<size_t>(n);
  return true;
}

byte_output::byte_output(std::shared_ptr<flat_file> file) : file_(std::move(file)) {
  buffer_.reserve(output_block);
}

// With at 0 or more the bytes go to that offset and the file position stays put; a negative at
// writes at the current position. A write that takes nothing is reported as a full disk.
static bool write_all(int fd, const char *p, size_t n, int64_t at, const std::string &path, std::string *error) {
  while (n > 0) {
    ssize_t w = at < 0 ? ::write(fd, p, n) : ::pwrite(fd, p, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      *error = path + " could not be written: " + std::strerror(w < 0 ? errno : ENOSPC);
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
    if (at >= 0) at += w;
  }
  return true;
}

// written_ counts the bytes already in the file, so it is also the file offset of the buffer's
// first byte. A failed write leaves both as they were, and the next flush starts at the same
// offset again.
bool byte_output::flush(std::string *error) {
  if (buffer_.empty()) return true;
  if (!write_all(file_->fd, buffer_.data(), buffer_.size(), static_cast<int64_t>(written_), file_->path, error))
    return false;
  written_ += buffer_.size();
  buffer_.clear();
  return true;
}

// With 200000 bytes buffered, adding 100000 would pass the block of 262144, so the buffer is
// flushed and the new bytes start it afresh.
bool byte_output::append(const void *bytes, size_t count, std::string *error) {
  auto p = static_cast<const char *>(bytes);
  if (buffer_.size() + count > output_block) {
    if (!flush(error)) return false;
    // The flush above came first, so a large piece can go straight to the file without overtaking
    // earlier bytes.
    if (count >= output_block) {
      if (!write_all(file_->fd, p, count, static_cast<int64_t>(written_), file_->path, error)) return false;
      written_ += count;
      return true;
    }
  }
  buffer_.insert(buffer_.end(), p, p + count);
  return true;
}

// Changes bytes already appended, wherever they lie now, without moving the end. With written_ at
// 1000, offset 998 and count 4, the last two bytes go to buffer_[0] and buffer_[1] and the first
// two to the file at 998. The range must end within what was appended.
bool byte_output::patch(uint64_t offset, const void *bytes, size_t count, std::string *error) {
  auto p = static_cast<const char *>(bytes);
  /* The part in the buffer is changed there, the rest in the file. */
  for (size_t i = 0; i < count; ++i) {
    uint64_t at = offset + i;
    if (at >= written_) buffer_[static_cast<size_t>(at - written_)] = p[i];
  }
  if (offset < written_) {
    size_t in_file = static_cast<size_t>(std::min<uint64_t>(count, written_ - offset));
    if (!write_all(file_->fd, p, in_file, static_cast<int64_t>(offset), file_->path, error)) return false;
  }
  return true;
}

// With written_ at 1000 and 300 bytes buffered, a cut to 1100 keeps 100 in the buffer and leaves
// the file alone; a cut to 600 empties the buffer and truncates the file.
bool byte_output::cut(uint64_t size, std::string *error) {
  if (size >= written_) {
    buffer_.resize(static_cast<size_t>(size - written_));
    return true;
  }
  buffer_.clear();
  if (::ftruncate(file_->fd, static_cast<off_t>(size)) != 0) {
    *error = file_->path + " could not be cut back: " + std::strerror(errno);
    return false;
  }
  // Later writes use written_ as their offset, so they continue at the new end without a seek.
  written_ = size;
  return true;
}

byte_input_state *byte_input_of(void *object) { return instance_state<byte_input_state>(object, input_class()); }
byte_output_state *byte_output_of(void *object) { return instance_state<byte_output_state>(object, output_class()); }

void define_byte_streams(session &s) {
  object_system &objects = s.objects();
  host_class *in = objects.define("UTILS", "BYTEINPUTSTREAM", "BASE.OBJECT", host_state_instance_size, 0, nullptr);
  objects.install(in, vek::method_new, input_new, vek::install_kind_constructor);
  objects.install(in, vek::method_term, state_object_term, vek::install_kind_method);
  host_class *out = objects.define("UTILS", "BYTEOUTPUTSTREAM", "BASE.OBJECT", host_state_instance_size, 0, nullptr);
  objects.install(out, vek::method_new, output_new, vek::install_kind_constructor);
  objects.install(out, vek::method_term, state_object_term, vek::install_kind_method);
}

}  // namespace hk::zip
