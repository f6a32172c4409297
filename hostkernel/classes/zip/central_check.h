/*
 * The central directory of an archive, checked before a library reads it:
 * the end record (and the zip64 one) must lie in the file, the directory
 * must fit between its offset and the end record, its count of entries
 * must fit its size, and every record must be there.  Nothing is sized by
 * a count or an offset before they are found to fit the file.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_ZIP_CENTRAL_CHECK_H
#define VEK_HOSTKERNEL_CLASSES_ZIP_CENTRAL_CHECK_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hk::zip {

/* Reads count bytes at offset; false when they are not all there. */
using read_at_fn = std::function<bool(uint64_t offset, void *buffer, size_t count)>;

struct central_record_facts {
  uint16_t version_needed = 0;
  std::string name;        /* as stored, NUL bytes and all */
};

struct central_summary {
  uint64_t count = 0, offset = 0, size = 0;
  std::vector<central_record_facts> records;   /* in directory order */
};

/* True when the directory can be read; else *why says what is wrong. */
bool check_central_directory(const read_at_fn &read_at, uint64_t file_size, central_summary *out,
                             std::string *why);

}  // namespace hk::zip

#endif
