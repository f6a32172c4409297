/*
 * The C++ states of the zip utility classes and how one class finds the
 * state of the object it is built over.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_ZIP_ZIP_STATES_H
#define VEK_HOSTKERNEL_CLASSES_ZIP_ZIP_STATES_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/item.h"
#include "host/status.h"
#include "hostkernel/classes/zip/stream_reader.h"
#include "hostkernel/classes/zip/stream_writer.h"
#include "hostkernel/classes/zip/zip_format.h"

namespace hk {

class session;

namespace zip {

/* A file opened through a fileref for reading or for writing at any
 * offset; the descriptor is closed with the last owner. */
struct flat_file {
  int fd = -1;
  std::string path;            /* for messages */
  bool output = false;
  int32_t record_length = 0;   /* the block of each read */
  ~flat_file();
};

struct flat_file_state {
  std::string fileref;         /* 8 bytes, blank-padded */
  std::shared_ptr<flat_file> file;
};

/* Bytes read from a flat file in its record length's blocks. */
class byte_input : public byte_source {
 public:
  explicit byte_input(std::shared_ptr<flat_file> file) : file_(std::move(file)) {}
  bool read(void *buffer, size_t capacity, size_t *got, std::string *error) override;
  const flat_file &file() const { return *file_; }

 private:
  std::shared_ptr<flat_file> file_;
};

/* Bytes appended to a flat file through a buffer; patches and cuts go to
 * the file itself. */
class byte_output : public byte_sink {
 public:
  explicit byte_output(std::shared_ptr<flat_file> file);
  bool append(const void *bytes, size_t count, std::string *error) override;
  bool patch(uint64_t offset, const void *bytes, size_t count, std::string *error) override;
  bool cut(uint64_t size, std::string *error) override;
  uint64_t size() const override { return written_ + buffer_.size(); }
  bool flush(std::string *error);
  const flat_file &file() const { return *file_; }

 private:
  std::shared_ptr<flat_file> file_;
  std::vector<char> buffer_;
  uint64_t written_ = 0;       /* bytes in the file before the buffer */
};

struct byte_input_state {
  std::shared_ptr<byte_input> input;
};
struct byte_output_state {
  std::shared_ptr<byte_output> output;
};

/* A zip entry object: its facts, and what a writer is given ahead. */
struct entry_state {
  entry_facts facts;
  given_values given;
};

struct input_sequence_state {
  std::shared_ptr<byte_input> input;
  std::unique_ptr<stream_reader> reader;
  void *current = nullptr;              /* the entry object of the current entry */
  std::vector<void *> entries;          /* every entry object made, ended with the sequence */
  bool closed = false;
};

struct output_sequence_state {
  std::shared_ptr<byte_output> output;
  std::unique_ptr<stream_writer> writer;
  std::vector<void *> entries;          /* the entry objects put, ended with the sequence */
  bool closed = false;
};

/* The states behind objects of the classes; null for another object. */
flat_file_state *flat_file_of(void *object);
byte_input_state *byte_input_of(void *object);
byte_output_state *byte_output_of(void *object);
entry_state *entry_of(void *object);

/* A new zipentry object, or null with the status. */
vek::status_t make_entry_object(const entry_facts &facts, void **out);
/* Ends entry objects that a sequence or an archive holds. */
void end_objects(std::vector<void *> &objects);

/* The statuses of the record layer's failures, with their inserts. */
vek::status_t reader_status(const reader_failure &f, const std::string &archive);
vek::status_t writer_status(const writer_failure &f, const std::string &archive);

/* The first item with id 0 of a type, or null. */
vek::host_arg_item *positional(vek::host_arg_item *items, int64_t count, uint16_t type, int nth = 0);

void define_flat_file(session &s);
void define_byte_streams(session &s);
void define_entry(session &s);
void define_sequences(session &s);
void define_zip_file(session &s);

}  // namespace zip

/* The zip utility classes, all of them. */
void define_zip_classes(session &s);

}  // namespace hk

#endif
