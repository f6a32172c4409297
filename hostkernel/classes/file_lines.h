/*
 * The lines of a file, or of a byte range of it, read a block at a time,
 * each with the byte offset it starts at.  The document store's replays
 * and the layouts' event files read through it.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_FILE_LINES_H
#define VEK_HOSTKERNEL_CLASSES_FILE_LINES_H

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace hk {

class file_lines {
 public:
  file_lines() = default;
  ~file_lines();
  file_lines(const file_lines &) = delete;
  file_lines &operator=(const file_lines &) = delete;

  /* Opens path to read [offset, end); false with *error. */
  bool open(const std::string &path, std::string *error, uint64_t offset = 0,
            uint64_t end = std::numeric_limits<uint64_t>::max());

  /* The next line without its line end, the offset it starts at and the
   * one after it; false at the end, with failed() telling a read error or
   * an over-long line (error() says which) from the end. */
  bool next(std::string_view *line, uint64_t *offset = nullptr, uint64_t *after = nullptr);
  bool failed() const { return failed_; }
  const std::string &error() const { return error_; }

 private:
  bool fill();

  int fd_ = -1;
  uint64_t at_ = 0, end_ = 0;        /* the next byte to read, the range's end */
  uint64_t base_ = 0;                /* the offset of buffer_[0] */
  std::string buffer_;
  size_t next_ = 0;
  bool done_ = false, failed_ = false;
  std::string error_;
};

/* Whether a line holds only blanks, tabs and carriage returns. */
bool blank_line(std::string_view line);

}  // namespace hk

#endif
