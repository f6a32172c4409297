/*
 * The CATALOG engine: a fileref for the catalog entry LIB.CAT.NAME.TYPE
 * names the file cat/name.type (lower case) in the folder of the library
 * reference LIB, the folder cat made when missing.  An unknown libref, a
 * text of another shape or a part that is no plain name is refused.
 */
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "hostkernel/files.h"

namespace hk {

namespace {

constexpr vek::status_t status_bad_catalog_entry = vek::status_code(0x8000101Fu);

std::string lower(std::string_view text) {
  std::string out;
  for (char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool plain_part(const std::string &part) {
  if (part.empty()) return false;
  for (char c : part)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

}  // namespace

bool parse_catalog_entry(std::string_view entry, catalog_entry *out) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : entry) {
    if (c == '.') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  /* The host pads the text with blanks behind it. */
  while (!parts.back().empty() && parts.back().back() == ' ') parts.back().pop_back();
  if (parts.size() != 4) return false;
  for (const std::string &p : parts)
    if (!plain_part(p)) return false;
  *out = {lower(parts[0]), lower(parts[1]), lower(parts[2]), lower(parts[3])};
  return true;
}

vek::status_t session_files::assign_catalog(char *name, std::string_view entry) {
  catalog_entry parsed;
  if (!parse_catalog_entry(entry, &parsed))
    return file_failure(status_bad_catalog_entry, {std::string(entry)});
  /* A libref name is at most 8 bytes: a longer one is none, never cut. */
  if (parsed.libref.size() > fileref_length)
    return file_failure(status_libref_not_assigned, {parsed.libref});
  vek::status_t status = vek::status_ok;
  std::string libref = fileref_padded(parsed.libref);
  const libref_entry *lib = find_libref(libref.c_str(), &status);
  if (lib == nullptr) return vek::status_failed(status) ? status : status_libref_not_assigned;
  const std::string folder = lib->folders.front() + "/" + parsed.catalog;
  if (!allowed(folder, path_access::write)) return file_failure(status_path_refused, {folder});
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return file_failure(status_file_error, {folder, "made", ec.message()});

  fileref_entry e;
  e.engine = "DISK";
  e.paths.push_back(folder + "/" + parsed.name + "." + parsed.type);
  return bind(name, std::move(e));
}

}  // namespace hk
