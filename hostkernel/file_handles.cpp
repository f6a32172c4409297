#include "hostkernel/file_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "hostkernel/files.h"
#include "hostkernel/session.h"

namespace hk {

namespace fs = std::filesystem;

namespace {

/* Reading is what a file does without the other bits. */
[[maybe_unused]] constexpr uint32_t mode_read = 0x1;
constexpr uint32_t mode_write = 0x2, mode_append = 0x4, mode_update = 0x8;
constexpr uint32_t mode_binary = 0x80;
constexpr uint32_t format_binary = 0x002, format_variable = 0x020, format_lines = 0x200;

vek::status_t fail(vek::status_t status, std::vector<std::string> inserts) {
  if (session::has_current()) session::current().inserts().set_for(status, std::move(inserts));
  return status;
}

vek::status_t io_failure(const open_file &f, const char *doing) {
  return fail(status_file_error, {f.path, doing, std::strerror(errno)});
}

/* The open file behind a device context, when it is one of the session's. */
open_file *live(void *context) {
  if (!session::has_current()) return nullptr;
  return session::current().files().find_open(context);
}

int32_t read_line(open_file &f, int32_t max) {
  if (f.pending.empty()) {
    f.record.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f.stream)) != EOF) {
      any = true;
      if (c == '\n') break;
      f.record.push_back(static_cast<char>(c));
    }
    if (!any) return std::ferror(f.stream) ? -1 : 0;
    if (!f.record.empty() && f.record.back() == '\r') f.record.pop_back();
    f.pending.swap(f.record);
  }
  /* A line longer than asked for comes in pieces. */
  size_t take = std::min(f.pending.size(), static_cast<size_t>(max));
  f.record.assign(f.pending, 0, take);
  f.pending.erase(0, take);
  return 1;
}

int32_t read_bytes(open_file &f, int32_t count) {
  f.record.resize(static_cast<size_t>(count));
  size_t got = std::fread(f.record.data(), 1, f.record.size(), f.stream);
  f.record.resize(got);
  if (got == 0) return std::ferror(f.stream) ? -1 : 0;
  return 1;
}

int32_t device_read(void *context, const char **record, int32_t *length, uint8_t *cc) {
  open_file *f = live(context);
  if (f == nullptr || length == nullptr || record == nullptr) return status_bad_handle;
  if (!f->readable) return fail(status_not_open_for, {f->path, "reading"});
  if (cc) *cc = 0;
  int32_t max = *length > 0 ? *length : f->block_length();
  int32_t got = 0;
  switch (f->kind) {
    case record_kind::lines: got = read_line(*f, max); break;
    case record_kind::fixed: got = read_bytes(*f, std::min(max, f->record_length)); break;
    case record_kind::raw: got = read_bytes(*f, max); break;
  }
  if (got < 0) return io_failure(*f, "read");
  if (got == 0) {
    f->record.clear();
    *record = f->record.c_str();
    *length = 0;
    return status_end_of_data;
  }
  *record = f->record.data();
  *length = static_cast<int32_t>(f->record.size());
  return vek::status_ok;
}

int32_t device_write(void *context, const char *data, int32_t length, int32_t) {
  open_file *f = live(context);
  if (f == nullptr || length < 0 || (data == nullptr && length > 0)) return status_bad_handle;
  if (!f->writable) return fail(status_not_open_for, {f->path, "writing"});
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
  int64_t offset = std::ftell(f->stream);
  if (offset < 0) return io_failure(*f, "positioned");
  offset -= static_cast<int64_t>(f->pending.size());
  std::memcpy(position, &offset, sizeof offset);
  return vek::status_ok;
}

int32_t device_point(void *context, void *position) {
  open_file *f = live(context);
  if (f == nullptr || position == nullptr) return status_bad_handle;
  int64_t offset;
  std::memcpy(&offset, position, sizeof offset);
  if (offset < 0 || std::fseek(f->stream, offset, SEEK_SET) != 0) return io_failure(*f, "positioned");
  f->pending.clear();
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
  if (format & (format_lines | format_variable)) return record_kind::lines;
  return record_length > 0 ? record_kind::fixed : record_kind::raw;
}

}  // namespace

open_file::open_file() : vek::host_file_handle{} {
  device_context = this;
  device_table = device_operations;
  own_table = nullptr;
}

open_file::~open_file() {
  if (stream) std::fclose(stream);
}

namespace {

/* Opens path for reading when it is a regular file; the check and the
 * open are one, so nothing can be put in its place between them. */
vek::status_t open_regular_for_reading(const std::string &path, std::FILE **stream) {
  *stream = nullptr;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(status_file_error, {path, "opened", std::strerror(errno)});
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(status_file_error, {path, "opened", "it is not a regular file"});
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  *stream = ::fdopen(fd, "rb");
  if (*stream == nullptr) ::close(fd);
  return vek::status_ok;
}

}  // namespace

vek::status_t open_file_at(session_files &files, const std::string &path,
                           const std::string &fileref, bool member,
                           vek::file_open_descriptor *parameters, open_file **out) {
  *out = nullptr;
  if (parameters == nullptr) return vek::status_bad_request;
  auto f = std::make_unique<open_file>();
  f->path = path;
  f->fileref = fileref;
  f->member = member;
  f->mode = parameters->mode;
  f->record_format = parameters->record_format;
  f->record_length = std::max(parameters->record_length, 0);
  f->kind = kind_of(f->mode, f->record_format, f->record_length);

  const char *how = "rb";
  if (f->mode & mode_update) {
    how = "r+b";
    f->readable = f->writable = true;
  } else if (f->mode & mode_write) {
    how = "wb";
    f->writable = true;
  } else if (f->mode & mode_append) {
    how = "ab";
    f->writable = true;
  } else {
    f->readable = true;
  }
  if (f->writable && !files.allowed(path, path_access::write))
    return fail(status_path_refused, {path});

  std::error_code ec;
  if (fs::is_directory(path, ec)) return fail(status_file_error, {path, "opened", "it is a folder"});
  if ((f->readable || (f->mode & mode_update)) && !fs::exists(path, ec))
    return fail(status_file_not_found, {path});
  if (member && !f->writable) {
    /* A member read is a file's text: a FIFO or a device in its place is
     * refused, not waited on. */
    vek::status_t s = open_regular_for_reading(path, &f->stream);
    if (vek::status_failed(s)) return s;
  } else {
    f->stream = std::fopen(path.c_str(), how);
  }
  if (f->stream == nullptr) return fail(status_file_error, {path, "opened", std::strerror(errno)});
  *out = files.keep(std::move(f));
  return vek::status_ok;
}

vek::status_t list_directory(const std::string &path, dir_listing *listing) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return fail(status_file_not_found, {path});
  if (!fs::is_directory(path, ec)) return fail(status_not_a_directory, {path});
  listing->path = path;
  listing->entries.clear();
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
    listing->entries.push_back(it->path().filename().string());
  if (ec) return fail(status_file_error, {path, "listed", ec.message()});
  std::sort(listing->entries.begin(), listing->entries.end());
  return vek::status_ok;
}

}  // namespace hk
