/*
 * QEL.STREAM: a byte stream over one file of an output folder.
 *
 * Constructor items: 443 the output-data object (required), 3324 the kind
 * (1 to 9, default body), 527 the file's name relative to the output folder
 * (default: the kind's NAME.out).  The file is opened on the first write.
 *
 * Methods: 7101 write (one text item), 7102 write bytes (504 the bytes, 939
 * their count), 136 read (504 a buffer, 937 its capacity, 939 the count
 * read, set by the method; at the end of the file the count is 0 and the
 * status is the end-of-data warning), 4 end.  Attributes: 3324 the kind,
 * 527 the file's name.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_STREAMS_H
#define VEK_HOSTKERNEL_CLASSES_STREAMS_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "host/status.h"
#include "hostkernel/classes/output_files.h"

namespace hk {

class stream_state {
 public:
  stream_state(int32_t kind, std::shared_ptr<output_files> files, std::shared_ptr<output_file> file)
      : kind_(kind), files_(std::move(files)), file_(std::move(file)) {}
  ~stream_state();

  vek::status_t write(const void *bytes, size_t count);
  vek::status_t read(void *buffer, int32_t capacity, int32_t *count);
  /* From now on the stream writes (and reads) this file. */
  void retarget(std::shared_ptr<output_file> file);
  void close_file();

  int32_t kind() const { return kind_; }
  const output_file &file() const { return *file_; }
  output_files &files() { return *files_; }

 private:
  void close_reader();

  int32_t kind_;
  std::shared_ptr<output_files> files_;
  std::shared_ptr<output_file> file_;
  std::FILE *reader_ = nullptr;
};

/* Makes a stream of a kind writing a file of the output-data object's
 * folder (an empty name: the kind's default file). */
vek::status_t make_stream(void *output_data, int32_t kind, std::string_view name, void **stream);

/* The state of a stream object; null for any other object. */
stream_state *stream_of(void *object);

}  // namespace hk

#endif
