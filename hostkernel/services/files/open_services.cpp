/*
 * Files opened on a fileref: records as hostkernel/file_handles.h maps them.
 */
#include <cerrno>
#include <cstring>

#include "hostkernel/file_handles.h"
#include "hostkernel/service.h"
#include "hostkernel/services/files/file_facts.h"

namespace hk {

using vek::status_t;

status_t host_file_open(void **handle_out, void *, const char *fileref,
                        vek::file_open_descriptor *parameters) {
  if (handle_out == nullptr) return vek::status_bad_request;
  *handle_out = nullptr;
  session_files &files = current_files();
  const fileref_entry *e = files.find(fileref);
  if (e == nullptr) return fileref_not_assigned(fileref, true);
  std::vector<std::string> rest;
  if (e->is_list()) rest.assign(e->paths.begin() + 1, e->paths.end());
  open_file *f = nullptr;
  status_t s = open_file_at(files, e->path(), rest, e->name, false, parameters, &f);
  if (!vek::status_failed(s)) *handle_out = f;
  return s;
}
HK_SERVICE(host_file_open);

status_t host_file_close(void *handle) { return current_files().close(handle, false); }
HK_SERVICE(host_file_close);

status_t host_file_flush(void *handle) {
  open_file *f = current_files().find_open(handle);
  if (f == nullptr) return status_bad_handle;
  if (f->stream && std::fflush(f->stream) != 0)
    return file_failure(status_file_error, {f->path, "written", std::strerror(errno)});
  return vek::status_ok;
}
HK_SERVICE(host_file_flush);

}  // namespace hk
