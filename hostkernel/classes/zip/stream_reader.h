/*
 * The sequential zip reader: entries in archive order, read from a byte
 * source that never seeks.  Local headers give the entries; the central
 * directory ends the walk and is not read.
 *
 * Deflated entries with data descriptors end where inflate ends (the
 * descriptor's signature is optional; its sizes are 8 bytes after a zip64
 * local field); stored entries use their header's sizes.  At each entry's
 * end the CRC and sizes are checked: a mismatch is a failure, never an end.
 * Data is only inflated into the caller's buffer, and nothing of an entry is
 * taken past its declared packed size.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_ZIP_STREAM_READER_H
#define VEK_HOSTKERNEL_CLASSES_ZIP_STREAM_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostkernel/classes/zip/zip_format.h"

namespace hk::zip {

/* Where the bytes come from. */
class byte_source {
 public:
  virtual ~byte_source() = default;
  /* Up to capacity bytes; *got 0 at the end.  false on a failure, with
   * *error saying why. */
  virtual bool read(void *buffer, size_t capacity, size_t *got, std::string *error) = 0;
};

/* What went wrong, for the status the class reports. */
struct reader_failure {
  enum kind_t { none, source, damaged, unsupported, check } kind = none;
  std::string entry;     /* the entry's name, when an entry is concerned */
  std::string text;      /* damaged, source, unsupported: why; check: what */
  std::string given;     /* check: the value the archive gives */
  std::string found;     /* check: the value of the data */
};

enum class step { ok, end, failed };

class stream_reader {
 public:
  explicit stream_reader(byte_source &source);
  ~stream_reader();
  stream_reader(const stream_reader &) = delete;
  stream_reader &operator=(const stream_reader &) = delete;

  /* Finishes the current entry and moves to the next: ok with its facts
   * (current() gives them), end after the last one. */
  step next();
  /* Up to capacity bytes of the current entry: ok with *got > 0, end once
   * the entry is complete and its checks passed. */
  step read(void *buffer, size_t capacity, size_t *got);
  /* Skips up to count bytes of data; *skipped says how many. */
  step skip(uint64_t count, uint64_t *skipped);
  /* Finishes the current entry; no entry is current afterwards. */
  step close_entry();

  /* The current entry's facts, or null; sizes and CRC are filled in once
   * an entry with a data descriptor has been read to its end. */
  const entry_facts *current() const { return has_entry_ ? &facts_ : nullptr; }
  const reader_failure &failure() const { return failure_; }

 private:
  struct inflater;

  bool ensure(size_t count);          /* count bytes at pos_, false at the end */
  bool fill();                        /* more bytes after len_, false at the end */
  step fail(reader_failure::kind_t kind, std::string text);
  step check_failed(const char *what, uint64_t given, uint64_t found, bool hex);
  step read_header();
  bool parse_extra(const unsigned char *extra, size_t length, uint32_t packed32, uint32_t size32);
  step read_stored(unsigned char *out, size_t capacity, size_t *got);
  step read_deflated(unsigned char *out, size_t capacity, size_t *got);
  step finish_data();                 /* descriptor and checks, at the data's end */
  step drain();                       /* the rest of the current entry, unread */

  byte_source &source_;
  std::vector<unsigned char> buffer_;
  size_t pos_ = 0, len_ = 0;
  bool source_end_ = false;
  uint64_t offset_ = 0;               /* archive offset of buffer_[0] */

  bool has_entry_ = false, walk_ended_ = false, broken_ = false;
  entry_facts facts_;
  enum class data_state { reading, complete, failed } state_ = data_state::complete;
  bool descriptor_ = false, zip64_ = false, decodable_ = false;
  uint64_t packed_ = 0, size_ = 0;    /* from the header, when known */
  uint32_t header_crc_ = 0;
  bool header_sizes_ = false;         /* packed_ and size_ bound the data */
  bool data_done_ = true;             /* the data and its descriptor are behind pos_ */
  uint64_t consumed_ = 0, produced_ = 0;
  uint32_t crc_ = 0;
  std::unique_ptr<inflater> inflate_;
  reader_failure failure_;
  reader_failure pending_;            /* a failure found after bytes were given */
};

}  // namespace hk::zip

#endif
