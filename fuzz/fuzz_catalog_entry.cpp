/*
 * Catalog entries LIB.CAT.NAME.TYPE of the CATALOG engine.  Any text is
 * accepted or refused without fault; an accepted entry has four parts of
 * letters, digits, "_" and "-" only (so that no part can leave its
 * folder), in lower case, and written back with points reads as itself.
 */
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "hostkernel/files.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view text) {
  vekfuzz::fault("catalog entry", what, "text", text);
}

void check_part(const std::string &part, std::string_view text) {
  if (part.empty()) fault("an accepted entry has an empty part", text);
  for (char c : part) {
    auto u = static_cast<unsigned char>(c);
    if (!(std::islower(u) || std::isdigit(u) || c == '_' || c == '-'))
      fault("an accepted part holds a byte that is no lower-case name byte", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  hk::catalog_entry entry;
  if (!hk::parse_catalog_entry(text, &entry)) return 0;
  for (const std::string *part : {&entry.libref, &entry.catalog, &entry.name, &entry.type})
    check_part(*part, text);
  const std::string again = entry.libref + "." + entry.catalog + "." + entry.name + "." + entry.type;
  hk::catalog_entry reread;
  if (!hk::parse_catalog_entry(again, &reread)) fault("a written-back entry is refused", text);
  if (reread.libref != entry.libref || reread.catalog != entry.catalog || reread.name != entry.name ||
      reread.type != entry.type)
    fault("a written-back entry reads as another", text);
  return 0;
}
