/*
 * File services: filerefs, file information, files opened on a fileref,
 * directories opened on a fileref and their members.  Everything stays in
 * the session's folders (hostkernel/files.h); records map onto bytes as
 * hostkernel/file_handles.h says.
 *
 * Information masks: 1 path, 2 record format, 4 data length (the block
 * length of a read), 8 device type, 16 size, 32 note size, 64 type bits,
 * 128 mode, 256 last modification; fields not asked for are left alone.
 */
#include <sys/stat.h>

#include <cctype>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "hostkernel/file_handles.h"
#include "hostkernel/files.h"
#include "hostkernel/datetime.h"
#include "hostkernel/service.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

namespace fs = std::filesystem;
using vek::status_t;

enum info_bit : uint32_t {
  info_path = 1,
  info_record_format = 2,
  info_data_length = 4,
  info_device_type = 8,
  info_size = 16,
  info_note_size = 32,
  info_type = 64,
  info_mode = 128,
  info_modified = 256,
};

session_files &files() { return session::current().files(); }

status_t fail(status_t status, std::vector<std::string> inserts) {
  session::current().inserts().set_for(status, std::move(inserts));
  return status;
}

status_t not_assigned(const char *fileref, bool as_failure) {
  return fail(as_failure ? status_not_assigned : status_not_assigned_note,
              {fileref_display(fileref)});
}

/* A file time as a host datetime: local wall-clock seconds since 1960. */
double host_datetime_of(const struct timespec &t) {
  struct tm local;
  time_t seconds = t.tv_sec;
  long offset = localtime_r(&seconds, &local) ? local.tm_gmtoff : 0;
  return static_cast<double>(t.tv_sec + offset + host_epoch_unix_seconds) + t.tv_nsec / 1e9;
}

/* Fills the fields of the file at path that mask asks for. */
void describe_path(const std::string &path, uint32_t mask, vek::file_info_record *info) {
  struct stat st;
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (mask & info_path) {
    info->path = path.c_str();
    info->path_length = static_cast<int32_t>(path.size());
  }
  if (mask & info_device_type) std::memcpy(info->device_type, "DISK    ", 8);
  if (mask & info_size) info->size = exists ? static_cast<double>(st.st_size) : 0.0;
  if (mask & info_note_size) info->note_size = file_note_size;
  if (mask & info_type) {
    uint32_t bits = 0;
    if (exists) {
      bits |= vek::file_type_exists;
      if (S_ISDIR(st.st_mode)) bits |= vek::file_type_directory;
      if (S_ISREG(st.st_mode)) bits |= vek::file_type_file;
    }
    info->type_bits = bits;
  }
  if (mask & info_modified)
    info->modified = exists ? host_datetime_of(st.st_mtim) : 0.0;
}

/* The file name of a member: its name and, for a type, a point and the
 * type in lower case ("lua        " gives NAME.lua). */
std::string member_file_name(std::string_view name, const char *member_type) {
  std::string file(name);
  if (member_type == nullptr) return file;
  std::string type(member_type, strnlen(member_type, 11));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  for (char &c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!type.empty()) file += "." + type;
  return file;
}

}  // namespace

/* An all-blank fileref makes the host choose a name, written back. */
status_t host_fileref_assign(void *env, char *fileref, const char *path, int32_t path_length,
                             const char *engine) {
  if (fileref == nullptr || path_length < 0 || (path == nullptr && path_length > 0))
    return vek::status_bad_request;
  return files().assign(fileref, engine, std::string_view(path ? path : "", path_length), false);
}
HK_SERVICE(host_fileref_assign);

status_t host_fileref_deassign(void *env, const char *fileref) {
  return files().deassign(fileref);
}
HK_SERVICE(host_fileref_deassign);

/* 0, or the warning 0x1004 when the fileref is not assigned. */
status_t host_fileref_is_assigned(void *env, const char *fileref) {
  return files().find(fileref) ? vek::status_ok : not_assigned(fileref, false);
}
HK_SERVICE(host_fileref_is_assigned);

/* 0, or the warning 0x1006 when the file does not exist; a fileref that is
 * not assigned fails with 0x80001004. */
status_t host_fileref_exists(void *env, const char *fileref) {
  const fileref_entry *e = files().find(fileref);
  if (e == nullptr) return not_assigned(fileref, true);
  std::error_code ec;
  return fs::exists(e->path, ec) ? vek::status_ok : fail(status_file_not_found_note, {e->path});
}
HK_SERVICE(host_fileref_exists);

status_t host_file_info(void *env, void *handle, const char *fileref, uint32_t mask,
                        vek::file_info_record *info) {
  if (info == nullptr) return vek::status_bad_request;
  if (handle != nullptr) {
    open_file *f = files().find_open(handle);
    if (f == nullptr) return status_bad_handle;
    if (f->stream) std::fflush(f->stream);
    describe_path(f->path, mask, info);
    if (mask & info_record_format) info->record_format = f->record_format;
    if (mask & info_data_length) info->data_length = f->block_length();
    if (mask & info_mode) info->mode = f->mode;
    return vek::status_ok;
  }
  const fileref_entry *e = files().find(fileref);
  if (e == nullptr) return not_assigned(fileref, true);
  describe_path(e->path, mask, info);
  if (mask & info_record_format) info->record_format = 0;
  if (mask & info_data_length) info->data_length = 0;
  if (mask & info_mode) info->mode = 0;
  return vek::status_ok;
}
HK_SERVICE(host_file_info);

status_t host_file_open(void **handle_out, void *env, const char *fileref,
                        vek::file_open_descriptor *parameters) {
  if (handle_out == nullptr) return vek::status_bad_request;
  *handle_out = nullptr;
  const fileref_entry *e = files().find(fileref);
  if (e == nullptr) return not_assigned(fileref, true);
  open_file *f = nullptr;
  status_t s = open_file_at(files(), e->path, e->name, false, parameters, &f);
  if (!vek::status_failed(s)) *handle_out = f;
  return s;
}
HK_SERVICE(host_file_open);

status_t host_file_close(void *handle) { return files().close(handle, false); }
HK_SERVICE(host_file_close);

status_t host_dir_open(void **dir_out, const char *fileref, void *env) {
  if (dir_out == nullptr) return vek::status_bad_request;
  *dir_out = nullptr;
  const fileref_entry *e = files().find(fileref);
  if (e == nullptr) return not_assigned(fileref, true);
  auto listing = std::make_unique<dir_listing>();
  status_t s = list_directory(e->path, listing.get());
  if (vek::status_failed(s)) return s;
  listing->fileref = e->name;
  *dir_out = files().keep(std::move(listing));
  return vek::status_ok;
}
HK_SERVICE(host_dir_open);

status_t host_dir_close(void *dir) { return files().close_dir(dir); }
HK_SERVICE(host_dir_close);

status_t host_member_open(void **handle_out, void *dir, const char *name, int32_t length,
                          const char *member_type, vek::file_open_descriptor *parameters) {
  if (handle_out == nullptr) return vek::status_bad_request;
  *handle_out = nullptr;
  dir_listing *d = files().find_dir(dir);
  if (d == nullptr) return status_bad_handle;
  if (name == nullptr || length < 0) return fail(status_bad_member_name, {""});
  std::string_view member(name, static_cast<size_t>(length));
  if (!safe_entry_name(member)) return fail(status_bad_member_name, {std::string(member)});

  std::string file = member_file_name(member, member_type);
  std::string path;
  status_t s = files().resolve(d->path + "/" + file, path_access::read, &path);
  if (vek::status_failed(s)) return s;
  std::error_code ec;
  bool writing = parameters && (parameters->mode & 0xE);
  if (!writing && !fs::exists(path, ec)) return fail(status_file_not_found, {file});
  open_file *f = nullptr;
  s = open_file_at(files(), path, d->fileref, true, parameters, &f);
  if (!vek::status_failed(s)) *handle_out = f;
  return s;
}
HK_SERVICE(host_member_open);

status_t host_member_close(void *handle) { return files().close(handle, true); }
HK_SERVICE(host_member_close);

}  // namespace hk
