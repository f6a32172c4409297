/*
 * Library references: names for folders, or for lists of folders read as
 * one library with a level per folder.  Engine "BASE", format "DIR".
 */
#include <cstring>
#include <functional>

#include "hostkernel/service.h"
#include "hostkernel/services/files/file_facts.h"

namespace hk {

namespace {

using vek::status_t;

// The field is filled to its fixed width with no terminating NUL, so readers must go by
// fileref_length.
void put_name(char *field, std::string_view text) {
  std::string padded = fileref_padded(text);
  std::memcpy(field, padded.data(), fileref_length);
}

uint64_t identity_of(const std::vector<std::string> &folders) {
  std::string joined;
  // The newline after each folder keeps different lists apart: "a", "b" gives "a\nb\n" while "ab"
  // gives "ab\n". Order counts too. The low bit is forced on so that an identity is never 0.
  for (const std::string &f : folders) joined += f + '\n';
  return static_cast<uint64_t>(std::hash<std::string>{}(joined)) | 1u;
}

/* The record of a libref, or of one of its levels (level >= 0). */
void fill_record(vek::libref_info_record *record, const libref_entry &entry, int level) {
  // This wipes the name the caller passed in the same record, so the libref must be looked up
  // before the record is filled. The physical names set below point into the entry's own strings
  // and last no longer than those do.
  std::memset(record, 0, sizeof *record);
  put_name(record->name, entry.name);
  put_name(record->engine, "BASE");
  put_name(record->format, "DIR");
  if (level < 0) {
    record->physical_name = entry.physical.c_str();
    record->physical_length = static_cast<int32_t>(entry.physical.size());
    record->attributes = entry.bits;
    record->identity = identity_of(entry.folders);
    record->levels = static_cast<int32_t>(entry.folders.size());
    record->level_list = 1;
  } else {
    const std::string &folder = entry.folders[static_cast<size_t>(level)];
    record->physical_name = folder.c_str();
    record->physical_length = static_cast<int32_t>(folder.size());
    // A single level is one folder, so it is not reported as concatenated even when the libref is.
    record->attributes = entry.bits & ~static_cast<uint32_t>(vek::libref_concatenated);
    record->identity = identity_of({folder});
    record->levels = 1;
  }
}

/* The libref named in a record, or null and the failure in *failure. */
const libref_entry *libref_of_record(const vek::libref_info_record &record, status_t *failure) {
  char name[fileref_length];
  std::memcpy(name, record.name, fileref_length);
  // A blank name is caught here to give the message a readable "(blank)" insert.
  if (fileref_key(name).empty()) {
    *failure = file_failure(status_libref_not_assigned, {"(blank)"});
    return nullptr;
  }
  return current_files().find_libref(name, failure);
}

}  // namespace

status_t host_libref_assign(void *, const char *name, const char *engine, const char *path,
                            int32_t path_length, uint32_t bits, int32_t) {
  std::string_view text;
  if (name == nullptr || !counted(path, path_length, &text)) return vek::status_bad_request;
  std::string engine_key = fileref_key(engine);
  // An empty engine is taken as the default; any other than BASE is refused before the session is
  // changed.
  if (!engine_key.empty() && engine_key != "BASE")
    return file_failure(status_unknown_engine, {engine_key});
  return current_files().assign_libref(name, text, bits);
}
HK_SERVICE(host_libref_assign);

// The record is both input and output: its name selects the libref, then all its fields are
// overwritten.
status_t host_libref_info(void *, vek::libref_info_record *record) {
  if (record == nullptr) return vek::status_bad_request;
  status_t s;
  const libref_entry *entry = libref_of_record(*record, &s);
  if (entry == nullptr) return s;
  fill_record(record, *entry, -1);
  return vek::status_ok;
}
HK_SERVICE(host_libref_info);

status_t host_libref_deassign(void *, const void *record) {
  if (record == nullptr) return vek::status_bad_request;
  // The record's address is handed on as the name text, which relies on the name standing at its
  // very start.
  return current_files().deassign_libref(static_cast<const char *>(record));
}
HK_SERVICE(host_libref_deassign);

status_t host_libref_next_level(void *, uint64_t *cursor, vek::libref_info_record *record) {
  if (cursor == nullptr || record == nullptr) return vek::status_bad_request;
  status_t s;
  const libref_entry *entry = libref_of_record(*record, &s);
  if (entry == nullptr) return s;
  if (*cursor >= entry->folders.size()) return status_end_of_data;
  // The cursor is the index of the next level. Starting from 0, a libref of two folders yields
  // levels 0 and 1, and the third call gives end of data. The name is written back each time, so
  // the same record can be passed again.
  fill_record(record, *entry, static_cast<int>((*cursor)++));
  return vek::status_ok;
}
HK_SERVICE(host_libref_next_level);

status_t host_libref_next(void *, char *state, vek::libref_info_record *record) {
  if (state == nullptr || record == nullptr) return vek::status_bad_request;
  const libref_entry *entry = current_files().next_libref(fileref_key(state));
  if (entry == nullptr) return status_end_of_data;
  // The state is the name of the libref last returned, not an index, and needs room for
  // fileref_length bytes. At the end of the data both state and record are left as they were.
  put_name(state, entry->name);
  fill_record(record, *entry, -1);
  return vek::status_ok;
}
HK_SERVICE(host_libref_next);

}  // namespace hk
