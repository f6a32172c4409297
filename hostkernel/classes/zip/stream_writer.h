/*
 * The zip writer: entries one after another into a sink that can be
 * positioned.  Each local header is written before the data with room for
 * its CRC and sizes, which are written into it once the data is complete
 * (no data descriptors), and with 20 bytes of padding (id 0xA11E) that
 * become the zip64 field when the entry reaches 4 GiB.  The central
 * directory and the end records (zip64 ones when sizes, offsets or more
 * than 65,535 entries need them) are written at the finish.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_ZIP_STREAM_WRITER_H
#define VEK_HOSTKERNEL_CLASSES_ZIP_STREAM_WRITER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostkernel/classes/zip/zip_format.h"

namespace hk::zip {

/* Where the archive goes. */
class byte_sink {
 public:
  virtual ~byte_sink() = default;
  /* Appends the bytes at the end. */
  virtual bool append(const void *bytes, size_t count, std::string *error) = 0;
  /* Writes the bytes over those at offset (before the end). */
  virtual bool patch(uint64_t offset, const void *bytes, size_t count, std::string *error) = 0;
  /* Cuts the archive back to size bytes; later appends go there. */
  virtual bool cut(uint64_t size, std::string *error) = 0;
  virtual uint64_t size() const = 0;
};

/* The values a script gave ahead for an entry, checked at its end. */
struct given_values {
  bool packed = false, size = false, crc = false;
  uint64_t packed_value = 0, size_value = 0;
  uint32_t crc_value = 0;
};

struct writer_failure {
  enum kind_t { none, sink, refused, check, state } kind = none;
  std::string entry, text, given, found;
};

class stream_writer {
 public:
  explicit stream_writer(byte_sink &sink);
  ~stream_writer();
  stream_writer(const stream_writer &) = delete;
  stream_writer &operator=(const stream_writer &) = delete;

  /* Starts an entry (finishing one that is open). */
  bool begin(const entry_facts &facts, const given_values &given);
  bool write(const void *bytes, size_t count);
  /* Finishes the open entry: a check that fails drops the entry. */
  bool end();
  /* Finishes the archive: the central directory and the end records. */
  bool finish();

  bool entry_open() const { return open_; }
  bool finished() const { return finished_; }
  uint64_t entry_count() const { return count_; }
  const writer_failure &failure() const { return failure_; }

 private:
  struct deflater;
  bool sink_failed(const std::string &error);
  bool push(const void *bytes, size_t count);   /* data bytes of the entry */

  byte_sink &sink_;
  bool open_ = false, finished_ = false;
  entry_facts facts_;
  given_values given_;
  uint64_t header_offset_ = 0, consumed_ = 0, packed_ = 0;
  uint32_t crc_ = 0;
  uint16_t dos_date_ = 0, dos_time_ = 0;
  int64_t unix_time_ = 0;
  std::unique_ptr<deflater> deflate_;
  std::vector<unsigned char> out_;
  std::string central_;                 /* the central records so far */
  uint64_t count_ = 0;
  bool any_zip64_ = false;
  writer_failure failure_;
};

}  // namespace hk::zip

#endif
