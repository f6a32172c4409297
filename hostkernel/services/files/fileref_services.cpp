/*
 * Fileref services: assignment (of a path or a list of paths), release,
 * questions about the fileref and its file, information, deletion.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hostkernel/file_handles.h"
#include "hostkernel/service.h"
#include "hostkernel/services/files/file_facts.h"

namespace hk {

using vek::status_t;

/* An all-blank fileref makes the host choose a name, written back. */
status_t host_fileref_assign(void *, char *fileref, const char *path, int32_t path_length,
                             const char *engine) {
  std::string_view text;
  if (fileref == nullptr || !counted(path, path_length, &text)) return vek::status_bad_request;
  return current_files().assign(fileref, engine, text, false);
}
HK_SERVICE(host_fileref_assign);

status_t host_fileref_assign_list(char *fileref, void *, const char *engine, const char *text,
                                  int32_t length, int32_t, int32_t, int32_t, int32_t,
                                  const char *) {
  std::string_view list;
  if (fileref == nullptr || !counted(text, length, &list)) return vek::status_bad_request;
  std::string engine_key = fileref_key(engine);
  if (!engine_key.empty() && engine_key != "DISK")
    return file_failure(status_unknown_engine, {engine_key});
  return current_files().assign_list(fileref, list);
}
HK_SERVICE(host_fileref_assign_list);

status_t host_fileref_deassign(void *, const char *fileref) {
  return current_files().deassign(fileref);
}
HK_SERVICE(host_fileref_deassign);

/* 0, or the warning 0x1004 when the fileref is not assigned. */
status_t host_fileref_is_assigned(void *, const char *fileref) {
  return current_files().find(fileref) ? vek::status_ok : fileref_not_assigned(fileref, false);
}
HK_SERVICE(host_fileref_is_assigned);

/* 0, or the warning 0x1006 when the file does not exist; a fileref that is
 * not assigned fails with 0x80001004. */
status_t host_fileref_exists(void *, const char *fileref) {
  const fileref_entry *e = current_files().find(fileref);
  if (e == nullptr) return fileref_not_assigned(fileref, true);
  struct stat st;
  for (const std::string &p : e->paths)
    if (::lstat(p.c_str(), &st) != 0) return file_failure(status_file_not_found_note, {p});
  return vek::status_ok;
}
HK_SERVICE(host_fileref_exists);

status_t host_file_info(void *, void *handle, const char *fileref, uint32_t mask,
                        vek::file_info_record *info) {
  if (info == nullptr) return vek::status_bad_request;
  if (handle != nullptr) {
    open_file *f = current_files().find_open(handle);
    if (f == nullptr) return status_bad_handle;
    if (f->stream) std::fflush(f->stream);
    describe_entry(f->path, mask, info);
    if (mask & 2) info->record_format = f->record_format;
    if (mask & vek::info_data_length) info->data_length = f->block_length();
    if (mask & 128) info->mode = f->mode;
    return vek::status_ok;
  }
  const fileref_entry *e = current_files().find(fileref);
  if (e == nullptr) return fileref_not_assigned(fileref, true);
  describe_entry(e->path(), mask, info);
  if (mask & 2) info->record_format = 0;
  if (mask & vek::info_data_length) info->data_length = 0;
  /* What the session lets a script do with the entry: 0x8 read and change
   * or delete it, 0x1 only read it. */
  if (mask & 128) {
    session_files &files = current_files();
    bool changeable = !e->is_list() && files.allowed(e->path(), path_access::write) &&
                      !files.is_session_folder(e->path());
    info->mode = changeable ? 0x8 : 0x1;
  }
  return vek::status_ok;
}
HK_SERVICE(host_file_info);

/* A file, a link (never its target) or an empty folder, in a write folder;
 * the session's own folders are never deleted. */
status_t host_file_delete(const char *fileref, void *) {
  session_files &files = current_files();
  const fileref_entry *e = files.find(fileref);
  if (e == nullptr) return fileref_not_assigned(fileref, true);
  if (e->is_list()) return file_failure(status_list_read_only, {e->name, "deleted"});
  const std::string &path = e->path();
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return file_failure(status_file_not_found_note, {path});
  if (files.is_session_folder(path)) return file_failure(status_session_folder, {path});
  if (!files.allowed(path, path_access::write)) return file_failure(status_path_refused, {path});
  int rc = S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
  if (rc != 0) return file_failure(status_file_error, {path, "deleted", std::strerror(errno)});
  return vek::status_ok;
}
HK_SERVICE(host_file_delete);

}  // namespace hk
