/*
 * Member streams: the bytes of a library member ("lib.name.type" is the
 * file name.type, the type lower-cased, of the libref's folder; a member
 * named without a library is one of SCRATCH).  Reads find the member in
 * the first level that has it, writes go to the first level.  A stream is
 * an open file without records (hostkernel/file_handles.h).
 *
 * Modes: 0x1 read (r), 0x10000008 read and write (r+) an existing member;
 * 0x2 write (w), 0x80000008 read and write (w+) a member made or emptied;
 * any other mode with 0x8 reads and writes a member made when missing.
 */
#include <sys/stat.h>

#include <cstring>

#include "host/host_vector.h"
#include "hostkernel/file_handles.h"
#include "hostkernel/service.h"
#include "hostkernel/services/files/file_facts.h"

namespace hk {

namespace {

using vek::status_t;

constexpr uint32_t xc_read = 0x1, xc_write = 0x2, xc_update = 0x8;
constexpr uint32_t xc_read_update = 0x10000008u, xc_write_update = 0x80000008u;
/* The file modes of hostkernel/file_handles.h a stream opens with. */
constexpr uint32_t file_raw = 0x80, file_make_missing = 0x10000, file_emptied = 0x20000;

uint32_t file_mode_of(uint32_t mode) {
  if ((mode & xc_read_update) == xc_read_update) return file_raw | 0x8;
  if ((mode & xc_write_update) == xc_write_update) return file_raw | 0x8 | file_emptied;
  if (mode & xc_update) return file_raw | 0x8 | file_make_missing;
  if (mode & xc_write) return file_raw | 0x2;
  (void)xc_read;
  return file_raw | 0x1;
}

open_file *stream_of(void *handle) {
  open_file *f = current_files().find_open(handle);
  return f != nullptr && f->member ? f : nullptr;
}

bool present(const std::string &path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

status_t host_xc_open(void **handle_out, vek::member_stream_parameters *p) {
  if (handle_out == nullptr || p == nullptr) return vek::status_bad_request;
  *handle_out = nullptr;
  session_files &files = current_files();
  status_t s;
  const libref_entry *lib = files.find_libref(p->library, &s);
  if (lib == nullptr) return s;

  size_t length = p->member_length < 0 ? 0 : std::min<size_t>(p->member_length, sizeof p->member);
  std::string member(p->member, length);
  while (!member.empty() && member.back() == ' ') member.pop_back();
  std::string file;
  s = member_file_name(member, p->type, &file);
  if (vek::status_failed(s)) return s;

  vek::file_open_descriptor d{};
  d.mode = file_mode_of(p->mode);
  d.record_format = 0x002;
  bool writes = (d.mode & 0xE) != 0;
  if (writes && (lib->bits & vek::libref_read_only))
    return file_failure(status_libref_read_only, {lib->name, file});

  std::string path;
  for (const std::string &folder : lib->folders) {
    s = files.resolve(folder + "/" + file, path_access::read, &path);
    if (vek::status_failed(s)) return s;
    if (writes || present(path)) break;
    path.clear();
  }
  if (path.empty()) return file_failure(status_file_not_found, {lib->name + "." + file});
  open_file *f = nullptr;
  s = open_file_at(files, path, {}, lib->name, true, &d, &f);
  if (!vek::status_failed(s)) *handle_out = f;
  return s;
}
HK_SERVICE(host_xc_open);

status_t host_xc_read(void *handle, char *buffer, int32_t n, int32_t *got) {
  open_file *f = stream_of(handle);
  if (f == nullptr) return status_bad_handle;
  if (buffer == nullptr || got == nullptr || n < 0) return vek::status_bad_request;
  *got = 0;
  auto read = reinterpret_cast<vek::file_read_fn>(f->device_table[vek::device_read]);
  while (*got < n) {
    const char *record = nullptr;
    int32_t length = n - *got;
    status_t s = read(f, &record, &length, nullptr);
    if (s == status_end_of_data) break;
    if (vek::status_failed(s)) return s;
    std::memcpy(buffer + *got, record, static_cast<size_t>(length));
    *got += length;
  }
  return *got == 0 && n > 0 ? status_end_of_data : vek::status_ok;
}
HK_SERVICE(host_xc_read);

status_t host_xc_write(void *handle, const char *data, int32_t length) {
  open_file *f = stream_of(handle);
  if (f == nullptr) return status_bad_handle;
  auto write = reinterpret_cast<vek::file_write_fn>(f->device_table[vek::device_write]);
  return write(f, data, length, 0);
}
HK_SERVICE(host_xc_write);

status_t host_xc_note(void *handle, int32_t *position) {
  open_file *f = stream_of(handle);
  if (f == nullptr) return status_bad_handle;
  if (position == nullptr) return vek::status_bad_request;
  int64_t at = 0;
  auto note = reinterpret_cast<vek::file_position_fn>(f->device_table[vek::device_note]);
  status_t s = note(f, &at);
  if (vek::status_failed(s)) return s;
  if (at > INT32_MAX) return file_failure(status_position_too_large, {std::to_string(at)});
  *position = static_cast<int32_t>(at);
  return vek::status_ok;
}
HK_SERVICE(host_xc_note);

status_t host_xc_point(void *handle, int32_t position) {
  open_file *f = stream_of(handle);
  if (f == nullptr) return status_bad_handle;
  int64_t at = position;
  auto point = reinterpret_cast<vek::file_position_fn>(f->device_table[vek::device_point]);
  return point(f, &at);
}
HK_SERVICE(host_xc_point);

status_t host_xc_close(void *handle, int32_t) { return current_files().close(handle, true); }
HK_SERVICE(host_xc_close);

}  // namespace hk
