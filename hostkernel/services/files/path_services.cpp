/*
 * Paths: split at the last "/", joined with one "/", renamed without ever
 * replacing a target.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "hostkernel/service.h"
#include "hostkernel/services/files/file_facts.h"

namespace hk {

using vek::status_t;

status_t host_path_split(char *name, int32_t *name_length, const char *path, int32_t path_length,
                         char *dir, int32_t *dir_length) {
  std::string_view text;
  if (name == nullptr || name_length == nullptr || dir == nullptr || dir_length == nullptr ||
      !counted(path, path_length, &text))
    return vek::status_bad_request;
  size_t slash = text.rfind('/');
  std::string_view folder, last = text;
  if (slash != std::string_view::npos) {
    folder = slash == 0 ? text.substr(0, 1) : text.substr(0, slash);
    last = text.substr(slash + 1);
  }
  if (*name_length < 0 || *dir_length < 0 || last.size() > static_cast<size_t>(*name_length) ||
      folder.size() > static_cast<size_t>(*dir_length))
    return file_failure(status_path_too_long, {std::string(text.substr(0, 80)),
                                               std::to_string(std::min(*name_length, *dir_length))});
  give_text(last, name, name_length);
  give_text(folder, dir, dir_length);
  return vek::status_ok;
}
HK_SERVICE(host_path_split);

status_t host_path_join(char *result, int32_t *result_length, const char *name,
                        int32_t name_length, const char *extension, const char *dir,
                        int32_t dir_length) {
  std::string_view last, folder;
  if (!counted(name, name_length, &last) || !counted(dir, dir_length, &folder))
    return vek::status_bad_request;
  std::string joined(folder);
  if (!folder.empty() && !last.empty()) {
    while (!joined.empty() && joined.back() == '/') joined.pop_back();
    while (!last.empty() && last.front() == '/') last.remove_prefix(1);
    joined += "/";
  }
  joined += last;
  if (extension != nullptr) {
    std::string ext(extension, strnlen(extension, fileref_length));
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    if (!ext.empty()) joined += "." + ext;
  }
  return give_text(joined, result, result_length);
}
HK_SERVICE(host_path_join);

/* Both paths in write folders; the session's own folders stay. */
status_t host_path_rename(const char *old_path, int32_t old_length, const char *new_path,
                          int32_t new_length, void *) {
  std::string_view from_text, to_text;
  if (!counted(old_path, old_length, &from_text) || !counted(new_path, new_length, &to_text))
    return vek::status_bad_request;
  session_files &files = current_files();
  std::string from, to;
  status_t s = files.resolve(from_text, path_access::write, &from);
  if (vek::status_failed(s)) return s;
  s = files.resolve(to_text, path_access::write, &to);
  if (vek::status_failed(s)) return s;
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return file_failure(status_file_not_found, {from});
  if (files.is_session_folder(from) || files.is_session_folder(to))
    return file_failure(status_session_folder, {files.is_session_folder(from) ? from : to});
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return file_failure(status_target_exists, {to});
    return file_failure(status_file_error, {from, "renamed", std::strerror(errno)});
  }
  return vek::status_ok;
}
HK_SERVICE(host_path_rename);

}  // namespace hk
