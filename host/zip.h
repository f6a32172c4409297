/*
 * The zip utility classes: the ids of their methods and attributes, and the
 * statuses of the zip libraries and of the classes.
 *
 * Classes (family "utils" unless said): "qel"."stream_flatfile" over a
 * fileref, "byteinputstream" and "byteoutputstream" over a flat-file
 * stream, "zipinputsequence" and "zipoutputsequence" over a byte stream,
 * "zipentry" (the facts of one entry), "zipFile" (an archive read through
 * its central directory).
 */
#ifndef VEK_HOST_ZIP_H
#define VEK_HOST_ZIP_H

#include <cstdint>

#include "host/status.h"

namespace vek {

enum zip_attr_id : uint16_t {
  attr_version = 613,
  attr_size = 381,
  attr_record_length = 940,
  attr_positioned = 1166,       /* output open: refuse a file that cannot be positioned */
  attr_modified = 2738,
  attr_zip_crc = 5834,
  attr_zip_packed = 5836,
  attr_zip_comment = 5850,
  attr_is_directory = 5852,
  attr_zip_method = 5853,
  attr_zip_entries = 6181,
  attr_zip_mode = 6190,         /* the entry's file mode, 0 when the archive gives none */
};

enum zip_method_id : uint32_t {
  method_close = 494,
  method_write = 899,
  method_zip_close_entry = 5856,
  method_zip_put_entry = 5857,
  method_skip = 5914,
  method_zip_next_entry = 6180,
  method_zip_find_entry = 6182,
  method_zip_open_entry = 6183,
};

/* Statuses of the zip libraries (catalogue 580). */
constexpr status_t status_zip_fileref_missing = status_code(0x80122478u);
constexpr status_t status_zip_fileref_not_file = status_code(0x80122479u);
constexpr status_t status_zip_path_missing = status_code(0x8012247Au);
constexpr status_t status_zip_path_not_file = status_code(0x8012247Bu);
constexpr status_t status_zip_output_exists = status_code(0x0012247Cu);
constexpr status_t status_zip_no_entry = status_code(0x8012247Du);
/* The libraries' own refusals: an entry name or a link not written out,
 * an entry object that is not the current or open one. */
constexpr status_t status_zip_name_refused = status_code(0x8012247Eu);
constexpr status_t status_zip_entry_not_current = status_code(0x8012247Fu);

/* Statuses of the zip classes. */
constexpr status_t status_zip_damaged = status_code(0x80001080u);      /* archive, reason */
constexpr status_t status_zip_unsupported = status_code(0x80001081u);  /* entry, what */
constexpr status_t status_zip_check_failed = status_code(0x80001082u); /* entry, what, given, found */
constexpr status_t status_zip_not_positioned = status_code(0x80001083u); /* file */
constexpr status_t status_zip_bad_name = status_code(0x80001084u);     /* name, why */
constexpr status_t status_zip_stream_state = status_code(0x80001085u); /* what */

}  // namespace vek

#endif

#include <string_view>

namespace vek {

/* Why an entry name may not be written out as a path, or null when it may:
 * an empty name, a NUL in it, a separator ('/' or '\') or a drive letter
 * first, or a level of two points between separators. */
inline const char *zip_name_refusal(std::string_view name) {
  if (name.empty()) return "it is empty";
  if (name.find('\0') != std::string_view::npos) return "it holds a NUL byte";
  if (name[0] == '/' || name[0] == '\\') return "it begins with a separator";
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return "it begins with a drive letter";
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return "it climbs out of its folder with ..";
    start = end + 1;
  }
  return nullptr;
}

}  // namespace vek
