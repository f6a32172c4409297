/*
 * Open files and directory listings.
 *
 * An open file is a host file handle (the words modules read are those of
 * vek::host_file_handle); its device context is the open file itself, its
 * device table reads, writes, notes and points, and it has no table of its
 * own.  How records map onto the bytes of the file:
 *   - raw: mode bit 0x80 or record-format bit 0x002: a read gives the next
 *     block of at most the length asked for (the block length when none is
 *     asked), line ends and all; a write writes the bytes as they are;
 *   - lines: record-format bits 0x200 or 0x020: a read gives one line
 *     without its end ("\n" or "\r\n"), a write adds "\n";
 *   - fixed: any other format with a record length: a read gives the next
 *     record-length bytes, a write writes the bytes as they are (so records
 *     of that length follow one another with no line ends);
 *   - any other format without a record length reads and writes as raw.
 * Carriage control is neither written nor read back: a read gives code 0.
 * The end of the data is the warning 0x801.  Mode bits: 0x1 read, 0x2 write
 * (a new file), 0x4 append, 0x8 update (read and write an existing file);
 * none of them reads.
 */
#ifndef VEK_HOSTKERNEL_FILE_HANDLES_H
#define VEK_HOSTKERNEL_FILE_HANDLES_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/host_vector.h"
#include "host/status.h"

namespace hk {

class session_files;

/* The block length of a raw file opened without a record length. */
constexpr int32_t default_block_length = 4096;
/* The size of a noted position: the byte offset. */
constexpr int32_t file_note_size = 8;

enum class record_kind { raw, lines, fixed };

struct open_file : vek::host_file_handle {
  std::string path;
  std::string fileref;               /* the fileref key (a member: its directory's) */
  bool member = false;
  uint32_t mode = 0;
  uint32_t record_format = 0;
  int32_t record_length = 0;
  record_kind kind = record_kind::raw;
  bool readable = false;
  bool writable = false;
  std::FILE *stream = nullptr;
  std::string record;                /* the record of the last read */
  std::string pending;               /* the rest of a line longer than a read asked for */

  open_file();
  ~open_file();
  open_file(const open_file &) = delete;
  open_file &operator=(const open_file &) = delete;

  int32_t block_length() const { return record_length > 0 ? record_length : default_block_length; }
};

/* A directory's entries as they were at the open, sorted by name. */
struct dir_listing {
  std::string path;
  std::string fileref;
  std::vector<std::string> entries;
};

/* Opens path (already judged for reading) as parameters say; the open file
 * goes to files.  Writing needs the path to lie in a write folder. */
vek::status_t open_file_at(session_files &files, const std::string &path,
                           const std::string &fileref, bool member,
                           vek::file_open_descriptor *parameters, open_file **out);

/* Reads a directory into a listing. */
vek::status_t list_directory(const std::string &path, dir_listing *listing);

}  // namespace hk

#endif
