/*
 * Opens, shares and closes the files below one folder. A caller first passes a name through
 * resolve and then gives the resulting path to file(), which returns the live output_file for it
 * or makes one; the disk is touched only at the first write. All files of a folder share one set
 * of paths already opened, which decides between emptying and appending and outlives each single
 * output_file.
 */
#include "hostkernel/classes/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "hostkernel/classes/output_layer.h"
#include "hostkernel/session.h"

namespace hk {

namespace fs = std::filesystem;

namespace {

// The insert needs a session, the status does not, so a refusal is reported either way.
vek::status_t refuse(std::string_view name) {
  if (session::has_current())
    session::current().inserts().set_for(status_output_path_refused, {std::string(name)});
  return status_output_path_refused;
}

/* True when path lies inside folder (both absolute and normal). */
bool inside(const fs::path &path, const fs::path &folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue; /* a trailing separator of the folder */
    // Whole parts are compared, not characters: /a/bc/x is not inside /a/b.
    if (p == path.end() || *p != *f) return false;
  }
  // Something must be left after the folder's own parts, so the folder itself does not count.
  return p != path.end();
}

}  // namespace

output_file::output_file(std::string path, std::string name,
                         std::shared_ptr<std::set<std::string>> created)
    : path_(std::move(path)), name_(std::move(name)), created_(std::move(created)) {}

output_file::~output_file() { close(); }

vek::status_t output_file::open() {
  std::error_code ec;
  fs::create_directories(fs::path(path_).parent_path(), ec);
  // Read before the open and recorded only after it succeeded, so a failed first attempt still
  // leaves the next one to empty the file.
  bool again = created_->count(path_) != 0;
  /* The last part is never followed as a link: the folder check has seen
   * the path as it stands. */
  int fd = ::open(path_.c_str(),
                  O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (again ? O_APPEND : O_TRUNC), 0666);
  if (fd >= 0) {
    // fdopen takes over the descriptor, and its mode must agree with the flags above. "wb" does
    // not cut the file here; O_TRUNC already has.
    out_ = ::fdopen(fd, again ? "ab" : "wb");
    if (out_ == nullptr) ::close(fd);
  }
  if (out_ == nullptr) {
    if (session::has_current())
      session::current().inserts().set_for(status_output_write_failed,
                                           {name_, std::strerror(errno)});
    return status_output_write_failed;
  }
  created_->insert(path_);
  return vek::status_ok;
}

vek::status_t output_file::write(const void *bytes, size_t count) {
  if (out_ == nullptr) {
    vek::status_t status = open();
    if (vek::status_failed(status)) return status;
  }
  // Tested after the open, so writing zero bytes still creates the file.
  if (count == 0) return vek::status_ok;
  if (std::fwrite(bytes, 1, count, out_) != count) {
    if (session::has_current())
      session::current().inserts().set_for(status_output_write_failed,
                                           {name_, std::strerror(errno)});
    return status_output_write_failed;
  }
  return vek::status_ok;
}

void output_file::flush() {
  if (out_) std::fflush(out_);
}

void output_file::close() {
  if (out_) std::fclose(out_);
  // The null pointer makes the next write open the file again.
  out_ = nullptr;
}

output_files::output_files(const std::string &folder) {
  std::error_code ec;
  fs::path base = folder.empty() ? fs::current_path(ec) : fs::path(folder);
  fs::path absolute = fs::absolute(base, ec);
  // Links in the folder are resolved too, because resolve compares it with paths whose links are
  // resolved. The folder need not exist yet.
  fs::path canonical = fs::weakly_canonical(absolute, ec);
  folder_ = (ec ? absolute.lexically_normal() : canonical).string();
}

vek::status_t output_files::resolve(std::string_view name, std::string *path) const {
  path->clear();
  // A NUL byte would end the path early when it is passed on as a C string.
  if (name.empty() || name.find('\0') != std::string_view::npos || name.front() == '/' ||
      name.back() == '/')
    return refuse(name);
  fs::path relative{std::string(name)};
  // Refused even where it would stay inside, as in a/../b.
  for (const fs::path &part : relative)
    if (part == "..") return refuse(name);
  fs::path folder(folder_);
  fs::path joined = (folder / relative).lexically_normal();
  std::error_code ec;
  // With a link sub to /etc, sub/x passes as written but resolves to /etc/x and is refused.
  // Returning the resolved path also gives two names for one file the same key in files_.
  fs::path real = fs::weakly_canonical(joined, ec);
  if (ec || !inside(joined, folder) || !inside(real, folder)) return refuse(name);
  *path = real.string();
  return vek::status_ok;
}

std::shared_ptr<output_file> output_files::file(const std::string &path, std::string_view name) {
  // The map holds weak references, so a file lives only while a caller keeps it. After that a new
  // object is made, and the shared set makes it append.
  auto it = files_.find(path);
  if (it != files_.end())
    if (auto open = it->second.lock()) return open;
  auto made = std::make_shared<output_file>(path, std::string(name), created_);
  files_[path] = made;
  return made;
}

void output_files::flush_all() {
  for (auto it = files_.begin(); it != files_.end();) {
    if (auto open = it->second.lock()) {
      open->flush();
      ++it;
    } else {
      // Drops entries whose file is gone; erase already returns the next position.
      it = files_.erase(it);
    }
  }
}

}  // namespace hk
