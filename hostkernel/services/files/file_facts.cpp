/*
 * Gives the file services their common groundwork: checking counted texts, building member file
 * names, describing entries on disk and returning texts in caller buffers. A member request
 * typically passes through counted, then member_file_name, before its folder is put in front and
 * the entry is looked at. Failures go out through file_failure with the texts for the message.
 * Nothing is cached here: the session is looked up on each call and each description asks the file
 * system again.
 */
#include "hostkernel/services/files/file_facts.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <ctime>

#include "hostkernel/datetime.h"
#include "hostkernel/file_handles.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

/* A file time as a host datetime: local wall-clock seconds since 1960. */
double host_datetime_of(const struct timespec &t) {
  struct tm local;
  time_t seconds = t.tv_sec;
  // The offset is the one in force at the file's own time, so summer and winter files may differ
  // by an hour. If the conversion fails, the time is taken as UTC.
  long offset = localtime_r(&seconds, &local) ? local.tm_gmtoff : 0;
  return static_cast<double>(t.tv_sec + offset + host_epoch_unix_seconds) + t.tv_nsec / 1e9;
}

}  // namespace

session_files &current_files() { return session::current().files(); }

void describe_entry(const std::string &path, uint32_t mask, vek::file_info_record *info) {
  struct stat st;
  bool exists = ::lstat(path.c_str(), &st) == 0;
  if (mask & vek::info_path) {
    // The record borrows the caller's string, so it must not be used after that string is changed
    // or destroyed.
    info->path = path.c_str();
    info->path_length = static_cast<int32_t>(path.size());
  }
  if (mask & 8) std::memcpy(info->device_type, "DISK    ", 8);
  if (mask & 16) info->size = exists ? static_cast<double>(st.st_size) : 0.0;
  if (mask & vek::info_note_size) info->note_size = file_note_size;
  if (mask & vek::info_type) {
    uint32_t bits = 0;
    if (exists) {
      bits |= vek::file_type_exists;
      if (S_ISDIR(st.st_mode)) bits |= vek::file_type_directory;
      if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) bits |= vek::file_type_file;
    }
    info->type_bits = bits;
  }
  if (mask & 256) info->modified = exists ? host_datetime_of(st.st_mtim) : 0.0;
}

vek::status_t fileref_not_assigned(const char *fileref, bool as_failure) {
  return file_failure(as_failure ? status_not_assigned : status_not_assigned_note,
                      {fileref_display(fileref)});
}

vek::status_t give_text(std::string_view text, char *buffer, int32_t *length) {
  if (buffer == nullptr || length == nullptr) return vek::status_bad_request;
  // The capacity has no room reserved for a NUL, and none is written: 5 characters fit a capacity
  // of 5. The message gets at most the first 80 characters of the text.
  if (*length < 0 || text.size() > static_cast<size_t>(*length))
    return file_failure(status_path_too_long, {std::string(text.substr(0, 80)),
                                               std::to_string(*length)});
  /* An empty text may have no data at all. */
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
  *length = static_cast<int32_t>(text.size());
  return vek::status_ok;
}

vek::status_t member_file_name(std::string_view member, const char *member_type,
                               std::string *file) {
  constexpr size_t type_length = 8;
  std::string type;
  if (member_type != nullptr) type.assign(member_type, strnlen(member_type, type_length));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  // Name and type are checked separately before they are joined, so neither part can bring in an
  // unsafe name. An all-blank type has become empty by now and adds no point.
  if (!safe_entry_name(member) || (!type.empty() && !safe_entry_name(type)))
    return file_failure(status_bad_member_name,
                        {std::string(member) + (type.empty() ? "" : "." + type)});
  // tolower is undefined for negative values, which a plain char can hold, hence the cast.
  for (char &c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  *file = type.empty() ? std::string(member) : std::string(member) + "." + type;
  return vek::status_ok;
}

bool counted(const char *text, int32_t length, std::string_view *out) {
  if (length < 0 || (text == nullptr && length > 0)) return false;
  *out = std::string_view(text ? text : "", static_cast<size_t>(length));
  return true;
}

}  // namespace hk
