/*
 * Saves a template object to one file and builds an object from such a file again. Storing
 * collects the object's bytes in a store stream, puts the magic and the class name in front and
 * hands the whole to a replace step; loading checks the same header, creates an object of the
 * named class and lets it read the rest. Both go through one path check first, so a bad name or a
 * missing folder ends the call before an object is made or a file touched.
 */
#include "hostkernel/classes/template/template_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/template/store_stream_class.h"
#include "hostkernel/files.h"
#include "hostkernel/objects.h"
#include "hostkernel/session.h"
#include "hostkernel/store_values.h"

namespace hk {

namespace {

vek::status_t fail(session &s, vek::status_t status, std::vector<std::string> inserts) {
  s.inserts().set_for(status, std::move(inserts));
  return status;
}

// The name is checked before it joins the folder, so no slash can reach the path; on failure path
// is left alone.
vek::status_t template_path(session &s, std::string_view name, std::string *path) {
  if (!valid_template_name(name)) return fail(s, status_bad_template_name, {std::string(name)});
  const std::string &folder = s.files().store_folder();
  if (folder.empty()) return fail(s, status_no_template_store, {std::string(name)});
  *path = folder + "/" + std::string(name) + ".tpl";
  return vek::status_ok;
}

/* Writes all bytes to a new temporary file beside path, then renames it. */
bool write_replacing(const std::string &path, const std::string &bytes, std::string *error) {
  // The temporary name lies in the target's own folder, since rename cannot cross file systems.
  std::string temporary = path + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from done; an interrupted call
    // is repeated.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == bytes.size() && ::fsync(fd) == 0;
  if (!ok) *error = std::strerror(errno ? errno : EIO);
  // close runs even after a failure, but its error counts only when nothing failed before, which
  // keeps the first message.
  if (::close(fd) != 0 && ok) {
    ok = false;
    *error = std::strerror(errno);
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    *error = std::strerror(errno);
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace

bool valid_template_name(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  if (std::isdigit(static_cast<unsigned char>(name.front())) || name.front() == '.' ||
      name.back() == '.')
    return false;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // Index i - 1 is valid here because a leading dot was refused above; "A..B" fails at i = 2.
    if (c == '.' && name[i - 1] == '.') return false;
    if (c > 0x7F || !(std::isalnum(c) || c == '_' || c == '.')) return false;
  }
  return true;
}

vek::status_t store_template(session &s, void *object, std::string_view name) {
  std::string path;
  if (vek::status_t status = template_path(s, name, &path); vek::status_failed(status))
    return status;
  host_class *c = object ? s.objects().find(vek::object_class(object)) : nullptr;
  if (c == nullptr) return vek::status_bad_request;

  void *stream = nullptr;
  vek::status_t status = make_store_stream(s, &stream);
  if (vek::status_failed(status)) return status;
  vek::host_arg_item items[2] = {vek::item_object(0, stream), vek::item_pointer(0, nullptr)};
  status = vek::kernel_call_method(object, nullptr, vek::method_store, 2, items);
  std::string bytes(template_file_magic);
  if (!vek::status_failed(status)) status = put_stored_text(bytes, c->full_name());
  // The bytes are copied out before the stream object that holds them is terminated.
  if (!vek::status_failed(status)) bytes += *store_stream_bytes(stream);
  vek::object_term(stream);
  if (vek::status_failed(status)) return status;

  std::string error;
  if (!write_replacing(path, bytes, &error))
    return fail(s, status_template_write_failed, {path, error});
  return vek::status_ok;
}

vek::status_t load_template(session &s, std::string_view name, void **out) {
  *out = nullptr;
  std::string path;
  if (vek::status_t status = template_path(s, name, &path); vek::status_failed(status))
    return status;
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(s, status_template_not_found, {std::string(name)});
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Stream offsets are 32-bit signed, so larger files are refused; a file shorter than the magic
  // fails the comparison too.
  if (bytes.size() > static_cast<size_t>(INT32_MAX) ||
      bytes.compare(0, template_file_magic.size(), template_file_magic) != 0)
    return fail(s, status_not_a_template_file, {path});

  vek::store_stream header = store_stream_over(bytes);
  header.offset = static_cast<int32_t>(template_file_magic.size());
  std::string_view class_name;
  size_t dot = 0;
  if (!read_stored_text(header, &class_name) ||
      (dot = class_name.find('.')) == std::string_view::npos)
    return fail(s, status_not_a_template_file, {path});

  void *object = nullptr;
  vek::status_t status = create_host_object(s, class_name.substr(0, dot),
                                            class_name.substr(dot + 1), {}, &object);
  if (vek::status_failed(status)) return status;
  // Reading the class name moved header.offset past it. The rest is copied so that the object's
  // stream covers only its own bytes, and body must outlive the load call.
  std::string body = bytes.substr(static_cast<size_t>(header.offset));
  vek::store_stream stream = store_stream_over(body);
  vek::host_arg_item items[2] = {vek::item_pointer(0, &stream), vek::item_pointer(0, nullptr)};
  status = vek::kernel_call_method(object, nullptr, vek::method_load, 2, items);
  if (vek::status_failed(status)) {
    // The partly loaded object ends here and out stays null.
    vek::object_term(object);
    return status;
  }
  *out = object;
  return status;
}

}  // namespace hk
