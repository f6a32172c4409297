/*
 * Finds the archive's end record by searching the tail backwards, takes the directory's place and
 * entry count from it or from the zip64 record, then steps through the records one by one. All
 * reading goes through the caller's callback: the tail in one read, the zip64 parts into small
 * fixed buffers, the records through a window_reader that holds one block at a time. Each number
 * is tested against a bound that is already established, so the order of the checks matters. The
 * first check that fails returns false with its reason in *why, and *out may by then be partly
 * filled.
 */
#include "hostkernel/classes/zip/central_check.h"

#include <algorithm>
#include <cstring>

#include "hostkernel/classes/zip/zip_format.h"

namespace hk::zip {

namespace {

// The comment length is a 16-bit field, so an end record whose comment closes the file starts no
// further back than this.
constexpr size_t tail_limit = end_record_size + 0xFFFF;
constexpr size_t window_size = 1 << 16;

/* Reads through the directory a window at a time. */
class window_reader {
 public:
  // Keeps a reference to read_at, which must outlive the reader. end is an absolute offset in the
  // file, not a length.
  window_reader(const read_at_fn &read_at, uint64_t end) : read_at_(read_at), end_(end) {}
  /* count bytes at offset (count at most window_size), or null. */
  const unsigned char *at(uint64_t offset, size_t count) {
    // With offset tested first, end_ - offset cannot wrap; adding offset and count instead could.
    if (offset > end_ || count > end_ - offset) return nullptr;
    if (offset < start_ || offset + count > start_ + bytes_.size()) {
      // Reads ahead, but never past end_: at offset 1000 with end_ 1300, a request for 46 bytes
      // loads the 300 that are left. A refill overwrites the block, so pointers from earlier calls
      // must not be used after it.
      size_t take = static_cast<size_t>(std::min<uint64_t>(std::max(count, window_size), end_ - offset));
      bytes_.resize(take);
      if (!read_at_(offset, bytes_.data(), take)) return nullptr;
      start_ = offset;
    }
    return bytes_.data() + (offset - start_);
  }

 private:
  const read_at_fn &read_at_;
  uint64_t end_;
  uint64_t start_ = 0;
  std::vector<unsigned char> bytes_;
};

}  // namespace

bool check_central_directory(const read_at_fn &read_at, uint64_t file_size, central_summary *out,
                             std::string *why) {
  *out = central_summary{};
  if (file_size < end_record_size) {
    *why = "it is too short to be a zip archive";
    return false;
  }
  size_t tail_length = static_cast<size_t>(std::min<uint64_t>(file_size, tail_limit));
  uint64_t tail_offset = file_size - tail_length;
  std::vector<unsigned char> tail(tail_length);
  if (!read_at(tail_offset, tail.data(), tail_length)) {
    *why = "its end could not be read";
    return false;
  }
  /* The last end record whose comment reaches no further than the file. */
  size_t found = SIZE_MAX;
  // Tests i from tail_length - end_record_size down to 0. A file of exactly end_record_size bytes
  // gets one pass, at 0.
  for (size_t i = tail_length - end_record_size + 1; i-- > 0;) {
    if (get32(&tail[i]) != sig_end) continue;
    // The signature can also occur by chance, so the comment must fit too. Bytes after the comment
    // are allowed, as the test is <= and not ==.
    if (i + end_record_size + get16(&tail[i + 20]) <= tail_length) {
      found = i;
      break;
    }
  }
  if (found == SIZE_MAX) {
    *why = "it has no end record of a central directory";
    return false;
  }
  const unsigned char *e = &tail[found];
  uint64_t end_offset = tail_offset + found;
  uint64_t count = get16(e + 10), size = get32(e + 12), offset = get32(e + 16);
  uint64_t directory_end = end_offset;
  if (get16(e + 4) != 0 || get16(e + 6) != 0 || get16(e + 8) != get16(e + 10)) {
    *why = "it spans several disks";
    return false;
  }
  // The zip64 locator stands directly before the end record. Without its signature there, the 16-
  // and 32-bit values read above stand.
  if (end_offset >= locator64_size) {
    unsigned char loc[locator64_size];
    if (read_at(end_offset - locator64_size, loc, sizeof loc) && get32(loc) == sig_locator64) {
      uint64_t end64 = get64(loc + 8);
      unsigned char rec[end64_record_size];
      if (end64 > end_offset - locator64_size || end_offset - locator64_size - end64 < end64_record_size ||
          !read_at(end64, rec, sizeof rec) || get32(rec) != sig_end64) {
        *why = "its zip64 end record is missing or lies outside the file";
        return false;
      }
      count = get64(rec + 32);
      size = get64(rec + 40);
      offset = get64(rec + 48);
      // The directory has to end before the zip64 record, which is a tighter bound than the end
      // record.
      directory_end = end64;
    }
  }
  if (offset > directory_end || size > directory_end - offset) {
    *why = "its central directory does not fit in the file";
    return false;
  }
  // Keeps the reserve below in proportion to the file: with headers of 46 bytes, a directory of
  // 460 bytes can hold at most 10 entries.
  if (count > size / central_header_size) {
    *why = "its central directory is too small for the count of entries it gives";
    return false;
  }
  out->count = count;
  out->offset = offset;
  out->size = size;
  out->records.reserve(static_cast<size_t>(count));
  window_reader window(read_at, offset + size);
  uint64_t at = offset;
  for (uint64_t i = 0; i < count; ++i) {
    const unsigned char *r = window.at(at, central_header_size);
    if (r == nullptr || get32(r) != sig_central) {
      *why = "central directory record " + std::to_string(i + 1) + " is missing or damaged";
      return false;
    }
    uint64_t length = central_header_size + get16(r + 28) + get16(r + 30) + get16(r + 32);
    // at never passes offset + size, because each length is checked here before it is added, so
    // the subtraction cannot wrap.
    if (length > offset + size - at) {
      *why = "central directory record " + std::to_string(i + 1) + " runs past the directory";
      return false;
    }
    // Both fields are copied out before the next call of at, which may refill the window under r.
    // A name has at most 65,535 bytes and so fits in one window.
    uint16_t version = get16(r + 6), name_length = get16(r + 28);
    const unsigned char *name = window.at(at + central_header_size, name_length);
    if (name == nullptr) {
      *why = "central directory record " + std::to_string(i + 1) + " runs past the directory";
      return false;
    }
    out->records.push_back({version, std::string(reinterpret_cast<const char *>(name), name_length)});
    at += length;
  }
  return true;
}

}  // namespace hk::zip
