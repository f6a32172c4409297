/*
 * Open files and directory listings.
 *
 * An open file is a host file handle (the words modules read are those of
 * vek::host_file_handle); its device context is the open file itself, its
 * device table reads, writes, notes and points, and it has no table of its
 * own.  How records map onto the bytes of a file:
 *   - raw (mode bit 0x80 or record-format bit 0x002): no records; a read
 *     gives the next n bytes or fewer, a write writes the bytes as they are;
 *   - lines (record-format bits 0x200, 0x020 or 0x010, without 0x008): a
 *     read drops the line end ("\n" or "\r\n"), a line longer than n comes
 *     in pieces of n; a write adds "\n";
 *   - fixed (0x008): records of exactly the record length L, no line ends;
 *     L < 1 refuses the open, and a write of another length is refused;
 *   - other formats: L-byte records when L > 0, raw otherwise.
 * With bit 0x010 each line or fixed record starts with its carriage-control
 * byte: codes 0 to 6 are written as ' ', '0', '-', '1', '+', 'P', '=' and
 * read back as those codes (any other byte reads as 0); raw files have
 * none.  A raw open, or one of another format, without a record length gets
 * default_block_length back in the descriptor.
 *
 * Access is mode & 0xF: 1 read, 2 write (made or emptied), 4 append, 8
 * update (an existing file, read and written; the stream is repositioned
 * between reads and writes); mode bit 0x10000 makes a missing file and
 * never empties one; with update, bit 0x20000 makes or empties the file.  The end of the data is the warning 0x801.  A noted
 * position is the 8-byte offset of the next byte a read would give.
 */
#ifndef VEK_HOSTKERNEL_FILE_HANDLES_H
#define VEK_HOSTKERNEL_FILE_HANDLES_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/host_vector.h"
#include "host/status.h"

namespace hk {

class session_files;

/* The block length of a raw file opened without a record length. */
constexpr int32_t default_block_length = 65536;
/* The size of a noted position: the byte offset. */
constexpr int32_t file_note_size = 8;

enum class record_kind { raw, lines, fixed, blocks };

/* The carriage-control byte of a code 0 to 6, and the code of a byte. */
char carriage_control_byte(int32_t code);
uint8_t carriage_control_code(char byte);

struct open_file : vek::host_file_handle {
  std::string path;                  /* the file being read or written */
  std::vector<std::string> list;     /* the files of a list fileref, read in turn */
  size_t list_next = 0;
  std::string fileref;               /* the fileref key (a member: its directory's) */
  bool member = false;
  uint32_t mode = 0;
  uint32_t record_format = 0;
  int32_t record_length = 0;
  record_kind kind = record_kind::raw;
  bool carriage_control = false;
  bool readable = false;
  bool writable = false;
  std::FILE *stream = nullptr;
  enum class last_op { none, read, write } last = last_op::none;
  std::string record;                /* the record of the last read */
  std::unique_ptr<char[]> block;     /* the bytes of the last raw or fixed read */
  size_t block_capacity = 0;
  std::unique_ptr<char[]> buffer;    /* the stream's buffer */
  char *line = nullptr;              /* the line being read, its length without the end */
  size_t line_capacity = 0;
  size_t line_length = 0;
  size_t line_at = 0;                /* what of it the reads have given */
  size_t line_end = 0;               /* the bytes of its line end */
  bool line_open = false;

  open_file();
  ~open_file();
  open_file(const open_file &) = delete;
  open_file &operator=(const open_file &) = delete;

  int32_t block_length() const { return record_length > 0 ? record_length : default_block_length; }
};

/* A directory's entries as they were at the open, sorted by name; for a
 * list, the union (a name once, from the first folder that has it). */
struct dir_listing {
  std::vector<std::string> folders;
  std::string fileref;
  std::vector<std::pair<std::string, std::string>> entries;   /* name, folder */
  const std::string &path() const { return folders.front(); }
};

/* Opens path (an entry path already judged for reading) as parameters say;
 * the open file goes to files.  Writing needs the path, and the target of a
 * link, to lie in a write folder.  list: further files read after path. */
vek::status_t open_file_at(session_files &files, const std::string &path,
                           const std::vector<std::string> &list, const std::string &fileref,
                           bool member, vek::file_open_descriptor *parameters, open_file **out);

/* Reads the folders into a listing. */
vek::status_t list_directory(session_files &files, const std::vector<std::string> &folders,
                             dir_listing *listing);

}  // namespace hk

#endif
