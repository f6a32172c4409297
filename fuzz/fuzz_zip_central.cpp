/*
 * The central-directory checks over any bytes taken as a whole file: a
 * directory that passes lies inside the file, its count fits its size, and
 * every record was found.
 */
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fault.h"
#include "hostkernel/classes/zip/central_check.h"

namespace {

[[noreturn]] void fault(const char *what) { vekfuzz::fault("zip_central", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto read_at = [&](uint64_t offset, void *buffer, size_t count) {
    if (offset > size || count > size - offset) return false;
    std::memcpy(buffer, data + offset, count);
    return true;
  };
  hk::zip::central_summary summary;
  std::string why;
  if (!hk::zip::check_central_directory(read_at, size, &summary, &why)) {
    if (why.empty()) fault("a refusal without a reason");
    return 0;
  }
  if (summary.offset > size || summary.size > size - summary.offset) fault("the directory lies outside the file");
  if (summary.count * 46 > summary.size) fault("more entries than the directory holds");
  if (summary.records.size() != summary.count) fault("a record is missing");
  return 0;
}
