/*
 * qel.stream_flatfile: a file named by a fileref (item 526), opened by
 * method 708 for input ({0, char 'I'}, 940 the record length: the block of
 * each read, 65,536 when 0) or output ({0, char 'O'}; 1166 true refuses a
 * file that cannot be positioned).  Output makes or empties the file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "host/zip.h"
#include "hostkernel/classes/host_state.h"
#include "hostkernel/classes/output_items.h"
#include "hostkernel/classes/state_lifecycle.h"
#include "hostkernel/classes/zip/zip_states.h"
#include "hostkernel/file_handles.h"
#include "hostkernel/files.h"
#include "hostkernel/services/files/file_facts.h"

namespace hk::zip {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

host_class *flat_file_class() { return session::current().objects().find("QEL", "STREAM_FLATFILE"); }

// The error number is a parameter rather than read from errno here, because callers close the
// descriptor first and that may change errno.
status_t open_failure(const std::string &path, int error) {
  return file_failure(status_file_error, {path, "opened", std::strerror(error)});
}

/* Opens the file at target; a non-blocking open, so that a FIFO without
 * a reader or writer never waits. */
status_t open_descriptor(const std::string &path, const std::string &target, bool output,
                         bool positioned, int *fd_out) {
  *fd_out = -1;
  // This look at the path refuses a device or FIFO before it is opened at all. The fstat below
  // asks again about the descriptor, since the path may lead to something else by then.
  struct stat st;
  bool present = ::stat(target.c_str(), &st) == 0;
  if (output && present && !S_ISREG(st.st_mode) && positioned)
    return file_failure(vek::status_zip_not_positioned, {path});
  // There is no O_TRUNC: an existing file keeps its content until the type check below has passed,
  // and only ftruncate empties it. The mode 0666 is narrowed by the process's umask.
  int flags = (output ? O_RDWR | O_CREAT : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(target.c_str(), flags, 0666);
  if (fd < 0) return open_failure(path, errno);
  if (::fstat(fd, &st) != 0) {
    // Saved before the close, which may overwrite errno.
    int e = errno;
    ::close(fd);
    return open_failure(path, e);
  }
  // Input must be a regular file; output must be one only when positioned is set. A FIFO is thus
  // accepted for output without that flag, and refused for input either way.
  if (!S_ISREG(st.st_mode) && (!output || positioned)) {
    ::close(fd);
    if (output) return file_failure(vek::status_zip_not_positioned, {path});
    return file_failure(status_file_error, {path, "opened", "it is not a regular file"});
  }
  // Only a regular file is emptied; ftruncate on a FIFO would fail and turn an allowed output into
  // an error.
  if (output && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    int e = errno;
    ::close(fd);
    return file_failure(status_file_error, {path, "emptied", std::strerror(e)});
  }
  // Non-blocking mode was wanted for the open alone. Left on, later reads and writes on a FIFO
  // could fail with EAGAIN instead of waiting.
  int now = ::fcntl(fd, F_GETFL);
  if (now != -1) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
  *fd_out = fd;
  return vek::status_ok;
}

// Cuts or pads the fileref with blanks to its fixed length, the form in which flat_open looks it
// up. It is not looked up here, so it may be assigned after the object is made.
status_t flat_new(void *context, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  status_t status = vek::parent_construct(context, binding, count, items);
  if (vek::status_failed(status)) return status;
  auto state = std::make_shared<flat_file_state>();
  host_arg_item *ref = vek::find_item(items + 1, static_cast<int32_t>(count - 1), vek::attr_fileref);
  std::string_view name = ref ? item_view(*ref) : std::string_view();
  state->fileref = std::string(name.substr(0, fileref_length));
  state->fileref.resize(fileref_length, ' ');
  attach_state(items[0].value.ptr, binding, std::move(state));
  items[0].id = vek::attr_out;
  return vek::status_ok;
}

// Resolves the fileref to a path, the path to a target, checks access and only then opens. The
// state gets the file as the last step, so after a failed open the object is still closed and may
// be opened again.
status_t flat_open(void *object, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  auto *s = binding_state<flat_file_state>(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  char how = 0;
  int64_t record_length = 0;
  bool positioned = false;
  // Items that do not fit are passed over without an error: a positioned flag that is not a
  // boolean leaves it false. If several direction characters are given, the last one counts.
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    if (item.id == 0 && vek::item_type_canonical(item.type) == vek::item_type_char) how = static_cast<char>(item.value.bytes[0]);
    if (item.id == vek::attr_record_length) item_whole_number(item, &record_length);
    if (item.id == vek::attr_positioned && item.type == vek::item_type_boolean) positioned = vek::item_boolean(item);
  });
  if (how != 'I' && how != 'O') {
    session::current().inserts().set_for(vek::status_zip_stream_state, {"the open takes the character I or O"});
    return vek::status_zip_stream_state;
  }
  // An object holds one file at a time; flat_close must come before another open.
  if (s->file) {
    session::current().inserts().set_for(vek::status_zip_stream_state, {"the flat file is open already"});
    return vek::status_zip_stream_state;
  }
  session_files &files = current_files();
  const fileref_entry *e = files.find(s->fileref.c_str());
  if (e == nullptr) return fileref_not_assigned(s->fileref.c_str(), true);
  if (e->is_list()) return file_failure(status_list_read_only, {e->name, how == 'O' ? "written" : "read here"});
  bool output = how == 'O';
  std::string target;
  status_t st = files.follow(e->path(), output ? path_access::write : path_access::read, &target);
  if (vek::status_failed(st)) return st;
  // Output needs write access both for the path as named and for the target it leads to, so a
  // permitted name that points to a place not permitted is refused.
  if (output && (!files.allowed(e->path(), path_access::write) || !files.allowed(target, path_access::write)))
    return file_failure(status_path_refused, {e->path()});
  // Lives in a local pointer until the open has succeeded. On failure its destructor finds fd at
  // -1, set at the start of open_descriptor, and closes nothing.
  auto file = std::make_shared<flat_file>();
  file->path = e->path();
  file->output = output;
  // Lengths outside 1 to INT32_MAX fall back to the default without an error: -5 and 3,000,000,000
  // are treated like 0.
  file->record_length = record_length > 0 && record_length <= INT32_MAX
                            ? static_cast<int32_t>(record_length)
                            : default_block_length;
  st = open_descriptor(e->path(), target, output, positioned, &file->fd);
  if (vek::status_failed(st)) return st;
  s->file = std::move(file);
  return vek::status_ok;
}

// Lets go of this object's hold on the file; the descriptor is closed by ~flat_file when the last
// holder is gone. Closing an object with no open file is no error.
status_t flat_close(void *object, method_binding *binding, int64_t, int64_t, host_arg_item *) {
  auto *s = binding_state<flat_file_state>(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  s->file.reset();
  return vek::status_ok;
}

}  // namespace

flat_file::~flat_file() {
  if (fd >= 0) ::close(fd);
}

flat_file_state *flat_file_of(void *object) {
  return instance_state<flat_file_state>(object, flat_file_class());
}

// Finds the nth item, counted from 0, that has id 0 and the given type. nth goes down only on a
// match, because the tests before it cut the expression short: with nth 1, the first match lowers
// it to 0 and the second is taken. The result points into the caller's list, so values written
// through it reach the caller.
host_arg_item *positional(host_arg_item *items, int64_t count, uint16_t type, int nth) {
  host_arg_item *found = nullptr;
  vek::for_each_item(items, static_cast<int32_t>(count), [&](host_arg_item &item) {
    if (found == nullptr && item.id == 0 && vek::item_type_canonical(item.type) == type && nth-- == 0) found = &item;
  });
  return found;
}

void define_flat_file(session &s) {
  object_system &objects = s.objects();
  host_class *c = objects.define("QEL", "STREAM_FLATFILE", "BASE.OBJECT", host_state_instance_size, 0, nullptr);
  objects.install(c, vek::method_new, flat_new, vek::install_kind_constructor);
  objects.install(c, vek::method_term, state_object_term, vek::install_kind_method);
  objects.install(c, vek::method_open, flat_open, vek::install_kind_method);
  objects.install(c, vek::method_close, flat_close, vek::install_kind_method);
}

}  // namespace hk::zip
