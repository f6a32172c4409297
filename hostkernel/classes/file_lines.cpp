/*
 * Reads a byte range of a file with pread into a growing buffer and cuts it into lines. next()
 * hands out views into that buffer and calls fill() when no full line is left, so a view is good
 * only until the following call. base_ plus an index into the buffer is a file offset throughout.
 */
#include "hostkernel/classes/file_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hostkernel/event_file.h"

namespace hk {

namespace {

constexpr size_t block_size = 1 << 18;

}  // namespace

file_lines::~file_lines() {
  if (fd_ >= 0) ::close(fd_);
}

bool file_lines::open(const std::string &path, std::string *error, uint64_t offset,
                      uint64_t end) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  at_ = base_ = offset;
  end_ = end;
  return true;
}

bool file_lines::fill() {
  base_ += next_;
  // What is left after dropping the handed-out lines is the start of one unfinished line, so the
  // buffer's size is that line's length so far.
  buffer_.erase(0, next_);
  next_ = 0;
  if (buffer_.size() > event_line_limit) {
    failed_ = true;
    error_ = "a line is longer than " + std::to_string(event_line_limit) + " bytes";
    return false;
  }
  // Never asks for bytes past the range's end: with 100 bytes left, 100 are read rather than a
  // block.
  size_t want = static_cast<size_t>(std::min<uint64_t>(end_ - at_, block_size));
  size_t had = buffer_.size();
  buffer_.resize(had + want);
  ssize_t got = ::pread(fd_, buffer_.data() + had, want, static_cast<off_t>(at_));
  if (got < 0) {
    failed_ = true;
    error_ = std::strerror(errno);
    buffer_.resize(had);
    return false;
  }
  buffer_.resize(had + static_cast<size_t>(got));
  at_ += static_cast<uint64_t>(got);
  if (got == 0) {
    // The call still returns true, so next() looks again and can hand out a last line that has no
    // newline.
    done_ = true;
    /* A range that ends before its end was recorded: the file changed. */
    if (end_ != std::numeric_limits<uint64_t>::max() && at_ < end_) {
      failed_ = true;
      error_ = "the file is shorter than it was";
    }
  }
  return true;
}

bool file_lines::next(std::string_view *line, uint64_t *offset, uint64_t *after) {
  for (;;) {
    size_t nl = buffer_.find('\n', next_);
    if (nl == std::string::npos && (done_ || at_ >= end_) && next_ < buffer_.size())
      nl = buffer_.size();
    if (nl != std::string::npos) {
      *line = std::string_view(buffer_).substr(next_, nl - next_);
      if (offset) *offset = base_ + next_;
      // A last line without a newline ends at the buffer's size, and going one further would put
      // next_ past the buffer.
      next_ = std::min(nl + 1, buffer_.size());
      if (after) *after = base_ + next_;
      return true;
    }
    if (done_ || at_ >= end_ || failed_ || !fill()) return false;
  }
}

bool blank_line(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r') return false;
  return true;
}

}  // namespace hk
