#include "hostkernel/file_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdio_ext.h>
#include <set>
#include <system_error>

#include "hostkernel/files.h"
#include "hostkernel/session.h"

namespace hk {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t mode_access = 0xF;
[[maybe_unused]] constexpr uint32_t mode_read = 0x1;
constexpr uint32_t mode_write = 0x2, mode_append = 0x4, mode_update = 0x8;
constexpr uint32_t mode_binary = 0x80;
constexpr uint32_t mode_make_missing = 0x10000, mode_emptied = 0x20000;
constexpr uint32_t format_binary = 0x002, format_fixed = 0x008, format_carriage = 0x010,
                   format_variable = 0x020, format_lines = 0x200;
constexpr size_t stream_buffer = 1 << 16;
constexpr char carriage_bytes[] = {' ', '0', '-', '1', '+', 'P', '='};

vek::status_t io_failure(const open_file &f, const char *doing) {
  return file_failure(status_file_error, {f.path, doing, std::strerror(errno)});
}

/* The open file behind a device context, when it is one of the session's. */
open_file *live(void *context) {
  if (!session::has_current()) return nullptr;
  return session::current().files().find_open(context);
}

/* Gives the stream the file's own buffer; only this task uses it, so
 * stdio takes no lock per call. */
void buffer_stream(open_file &f) {
  if (f.stream == nullptr) return;
  if (!f.buffer) f.buffer.reset(new (std::nothrow) char[stream_buffer]);
  if (f.buffer) std::setvbuf(f.stream, f.buffer.get(), _IOFBF, stream_buffer);
  __fsetlocking(f.stream, FSETLOCKING_BYCALLER);
}

std::FILE *open_stream(open_file &f, const std::string &path, const char *how) {
  std::FILE *s = std::fopen(path.c_str(), how);
  if (s == nullptr) return nullptr;
  if (f.stream) std::fclose(f.stream);
  f.stream = s;
  buffer_stream(f);
  return s;
}

/* Moves a list read on to its next file; false when there is none. */
bool next_in_list(open_file &f) {
  if (f.list_next >= f.list.size()) return false;
  if (open_stream(f, f.list[f.list_next], "rb") == nullptr) return false;
  f.path = f.list[f.list_next++];
  return true;
}

/* The offset of the next byte a read gives. */
int64_t read_offset(const open_file &f) {
  int64_t at = ftello(f.stream);
  if (at >= 0 && f.line_open)
    at -= static_cast<int64_t>(f.line_length - f.line_at + f.line_end);
  return at;
}

/* Between reads and writes of an update the stream is repositioned. */
bool turn(open_file &f, open_file::last_op to) {
  if (f.last == to || f.last == open_file::last_op::none) {
    f.last = to;
    return true;
  }
  int64_t at = to == open_file::last_op::write ? read_offset(f) : ftello(f.stream);
  f.line_open = false;
  f.last = to;
  return at >= 0 && fseeko(f.stream, at, SEEK_SET) == 0;
}

/* 1 a line is open, 0 the end of the data, -1 a failure. */
int open_line(open_file &f, uint8_t *cc) {
  ssize_t n;
  while ((n = getline(&f.line, &f.line_capacity, f.stream)) < 0) {
    if (std::ferror(f.stream)) return -1;
    if (!next_in_list(f)) return 0;
  }
  size_t length = static_cast<size_t>(n);
  f.line_end = 0;
  if (length > 0 && f.line[length - 1] == '\n') {
    f.line_end = 1;
    --length;
    if (length > 0 && f.line[length - 1] == '\r') {
      f.line_end = 2;
      --length;
    }
  }
  f.line_length = length;
  f.line_at = 0;
  f.line_open = true;
  if (f.carriage_control && length > 0) {
    if (cc) *cc = carriage_control_code(f.line[0]);
    f.line_at = 1;
  }
  return 1;
}

int read_line(open_file &f, int32_t max, const char **record, int32_t *length, uint8_t *cc) {
  if (!f.line_open) {
    int got = open_line(f, cc);
    if (got <= 0) return got;
  }
  size_t take = std::min(f.line_length - f.line_at, static_cast<size_t>(max));
  *record = f.line + f.line_at;
  *length = static_cast<int32_t>(take);
  f.line_at += take;
  if (f.line_at >= f.line_length) f.line_open = false;
  return 1;
}

int read_bytes(open_file &f, size_t count, const char **record, int32_t *length) {
  if (f.block_capacity < count) {
    f.block.reset(new (std::nothrow) char[count]);
    f.block_capacity = f.block ? count : 0;
    if (!f.block) {
      errno = ENOMEM;
      return -1;
    }
  }
  size_t got;
  while ((got = std::fread(f.block.get(), 1, count, f.stream)) == 0) {
    if (std::ferror(f.stream)) return -1;
    if (!next_in_list(f)) return 0;
  }
  *record = f.block.get();
  *length = static_cast<int32_t>(got);
  return 1;
}

int32_t device_read(void *context, const char **record, int32_t *length, uint8_t *cc) {
  open_file *f = live(context);
  if (f == nullptr || length == nullptr || record == nullptr) return status_bad_handle;
  if (!f->readable) return file_failure(status_not_open_for, {f->path, "reading"});
  if (cc) *cc = 0;
  if (!turn(*f, open_file::last_op::read)) return io_failure(*f, "positioned");
  int32_t max = *length > 0 ? *length : f->block_length();
  int got = 0;
  switch (f->kind) {
    case record_kind::lines: got = read_line(*f, max, record, length, cc); break;
    case record_kind::fixed:
    case record_kind::blocks: {
      size_t want = static_cast<size_t>(std::min(max, f->record_length));
      if (f->carriage_control) ++want;
      got = read_bytes(*f, want, record, length);
      if (got > 0 && f->carriage_control) {
        if (cc) *cc = carriage_control_code(**record);
        ++*record;
        --*length;
      }
      break;
    }
    case record_kind::raw: got = read_bytes(*f, static_cast<size_t>(max), record, length); break;
  }
  if (got < 0) return io_failure(*f, "read");
  if (got == 0) {
    f->record.clear();
    *record = f->record.c_str();
    *length = 0;
    return status_end_of_data;
  }
  return vek::status_ok;
}

int32_t device_write(void *context, const char *data, int32_t length, int32_t cc) {
  open_file *f = live(context);
  if (f == nullptr || length < 0 || (data == nullptr && length > 0)) return status_bad_handle;
  if (!f->writable) return file_failure(status_not_open_for, {f->path, "writing"});
  if (f->kind == record_kind::fixed && length != f->record_length)
    return file_failure(status_record_length_differs,
                        {f->path, std::to_string(length), std::to_string(f->record_length)});
  if (!turn(*f, open_file::last_op::write)) return io_failure(*f, "positioned");
  bool framed = f->kind == record_kind::lines || f->kind == record_kind::fixed;
  if (framed && f->carriage_control && std::fputc(carriage_control_byte(cc), f->stream) == EOF)
    return io_failure(*f, "written");
  if (length > 0 && std::fwrite(data, 1, static_cast<size_t>(length), f->stream) !=
                        static_cast<size_t>(length))
    return io_failure(*f, "written");
  if (f->kind == record_kind::lines && std::fputc('\n', f->stream) == EOF)
    return io_failure(*f, "written");
  return vek::status_ok;
}

int32_t device_note(void *context, void *position) {
  open_file *f = live(context);
  if (f == nullptr || position == nullptr) return status_bad_handle;
  if (!f->list.empty()) return file_failure(status_list_read_only, {f->fileref, "noted"});
  int64_t offset = f->last == open_file::last_op::write ? ftello(f->stream) : read_offset(*f);
  if (offset < 0) return io_failure(*f, "positioned");
  std::memcpy(position, &offset, sizeof offset);
  return vek::status_ok;
}

int32_t device_point(void *context, void *position) {
  open_file *f = live(context);
  if (f == nullptr || position == nullptr) return status_bad_handle;
  if (!f->list.empty()) return file_failure(status_list_read_only, {f->fileref, "positioned"});
  int64_t offset;
  std::memcpy(&offset, position, sizeof offset);
  if (offset < 0 || fseeko(f->stream, offset, SEEK_SET) != 0) return io_failure(*f, "positioned");
  f->line_open = false;
  f->last = open_file::last_op::none;
  return vek::status_ok;
}

void *const device_operations[] = {
    nullptr,
    reinterpret_cast<void *>(static_cast<vek::file_read_fn>(&device_read)),
    reinterpret_cast<void *>(static_cast<vek::file_write_fn>(&device_write)),
    reinterpret_cast<void *>(static_cast<vek::file_position_fn>(&device_note)),
    reinterpret_cast<void *>(static_cast<vek::file_position_fn>(&device_point)),
};
static_assert(std::size(device_operations) == vek::device_point + 1);

record_kind kind_of(uint32_t mode, uint32_t format, int32_t record_length) {
  if ((mode & mode_binary) || (format & format_binary)) return record_kind::raw;
  if (format & format_fixed) return record_kind::fixed;
  if (format & (format_lines | format_variable | format_carriage)) return record_kind::lines;
  return record_length > 0 ? record_kind::blocks : record_kind::raw;
}

bool exists(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

/* Makes a missing file without emptying one that is there. */
bool make_missing(const std::string &path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

char carriage_control_byte(int32_t code) {
  return code >= 0 && code < static_cast<int32_t>(std::size(carriage_bytes)) ? carriage_bytes[code]
                                                                             : ' ';
}

uint8_t carriage_control_code(char byte) {
  for (size_t i = 0; i < std::size(carriage_bytes); ++i)
    if (carriage_bytes[i] == byte) return static_cast<uint8_t>(i);
  return 0;
}

open_file::open_file() : vek::host_file_handle{} {
  device_context = this;
  device_table = device_operations;
  own_table = nullptr;
}

open_file::~open_file() {
  if (stream) std::fclose(stream);
  std::free(line);
}

namespace {

/* Opens path for reading when it is a regular file; the check and the
 * open are one, so nothing can be put in its place between them. */
vek::status_t open_regular_for_reading(const std::string &path, std::FILE **stream) {
  *stream = nullptr;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return file_failure(status_file_error, {path, "opened", std::strerror(errno)});
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return file_failure(status_file_error, {path, "opened", "it is not a regular file"});
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  *stream = ::fdopen(fd, "rb");
  if (*stream == nullptr) ::close(fd);
  return vek::status_ok;
}

}  // namespace

vek::status_t open_file_at(session_files &files, const std::string &path,
                           const std::vector<std::string> &list, const std::string &fileref,
                           bool member, vek::file_open_descriptor *parameters, open_file **out) {
  *out = nullptr;
  if (parameters == nullptr) return vek::status_bad_request;
  auto f = std::make_unique<open_file>();
  f->fileref = fileref;
  f->member = member;
  f->mode = parameters->mode;
  f->record_format = parameters->record_format;
  f->record_length = parameters->record_length;
  f->kind = kind_of(f->mode, f->record_format, f->record_length);
  f->carriage_control = (f->record_format & format_carriage) && f->kind != record_kind::raw &&
                        f->kind != record_kind::blocks;
  if (f->kind == record_kind::fixed && f->record_length < 1)
    return file_failure(status_bad_record_length, {path, std::to_string(f->record_length)});
  if (f->record_length < 0) f->record_length = 0;
  if ((f->kind == record_kind::raw || f->kind == record_kind::blocks) && f->record_length == 0)
    f->record_length = default_block_length;

  uint32_t access = f->mode & mode_access;
  const char *how = "rb";
  if (access & mode_update) {
    how = (f->mode & mode_emptied) ? "w+b" : "r+b";
    f->readable = f->writable = true;
  } else if (access & mode_write) {
    how = (f->mode & mode_make_missing) ? "r+b" : "wb";
    f->writable = true;
  } else if (access & mode_append) {
    how = "ab";
    f->writable = true;
  } else {
    f->readable = true;
  }
  if (f->writable && !list.empty()) return file_failure(status_list_read_only, {fileref, "written"});

  std::string target;
  vek::status_t s = files.follow(path, f->writable ? path_access::write : path_access::read, &target);
  if (vek::status_failed(s)) return s;
  if (f->writable && (!files.allowed(path, path_access::write) ||
                      !files.allowed(target, path_access::write)))
    return file_failure(status_path_refused, {path});

  std::error_code ec;
  if (fs::is_directory(target, ec))
    return file_failure(status_file_error, {path, "opened", "it is a folder"});
  bool present = exists(target);
  if (!present && (f->mode & mode_make_missing) && f->writable) {
    if (!make_missing(target)) return file_failure(status_file_error, {path, "made", std::strerror(errno)});
    present = true;
  }
  if ((f->readable || (access & mode_update)) && !present && !(f->mode & mode_emptied))
    return file_failure(status_file_not_found, {path});
  f->path = target;
  if (member && !f->writable) {
    /* A member read is a file's text: a FIFO or a device in its place is
     * refused, not waited on. */
    s = open_regular_for_reading(target, &f->stream);
    if (vek::status_failed(s)) return s;
    buffer_stream(*f);
  } else {
    open_stream(*f, target, how);
  }
  if (f->stream == nullptr)
    return file_failure(status_file_error, {path, "opened", std::strerror(errno)});
  f->list = list;
  parameters->record_length = f->record_length;
  *out = files.keep(std::move(f));
  return vek::status_ok;
}

vek::status_t list_directory(session_files &files, const std::vector<std::string> &folders,
                             dir_listing *listing) {
  listing->folders = folders;
  listing->entries.clear();
  std::set<std::string> seen;
  for (const std::string &entry : folders) {
    std::string path;
    vek::status_t s = files.follow(entry, path_access::read, &path);
    if (vek::status_failed(s)) return s;
    std::error_code ec;
    if (!fs::exists(path, ec)) return file_failure(status_file_not_found, {entry});
    if (!fs::is_directory(path, ec)) return file_failure(status_not_a_directory, {entry});
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (seen.insert(name).second) listing->entries.emplace_back(std::move(name), path);
    }
    if (ec) return file_failure(status_file_error, {entry, "listed", ec.message()});
  }
  std::sort(listing->entries.begin(), listing->entries.end());
  return vek::status_ok;
}

}  // namespace hk
