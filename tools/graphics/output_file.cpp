/*
 * Writes through a temporary file and renames it over the wanted path on commit. open must succeed
 * before commit, and an object that is dropped without a successful commit removes its temporary
 * file in the destructor.
 */
#include "tools/graphics/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vg {

output_file::~output_file() {
  if (file_ != nullptr) std::fclose(file_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

std::FILE *output_file::open(std::string *error) {
  if (path_.empty()) {
    *error = "the output path is empty";
    return nullptr;
  }
  // The same directory keeps both names on one file system, which rename needs.
  std::string pattern = path_ + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    *error = path_ + ": " + std::strerror(errno);
    return nullptr;
  }
  temporary_ = name.data();
  /* What a plain new file would be given. */
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    *error = path_ + ": " + std::strerror(errno);
    ::close(fd);
  }
  return file_;
}

bool output_file::commit(std::string *error) {
  if (file_ == nullptr) {
    *error = path_ + ": not open";
    return false;
  }
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  int code = errno;
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    code = errno;
  }
  // The stream is gone even if fclose failed, so the destructor must not close it again.
  file_ = nullptr;
  if (ok && ::rename(temporary_.c_str(), path_.c_str()) != 0) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    *error = path_ + ": " + std::strerror(code);
    return false;
  }
  temporary_.clear();
  return true;
}

}  // namespace vg
