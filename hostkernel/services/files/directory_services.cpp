/*
 * Directories opened on a fileref (a sorted snapshot of their entries at
 * the open), their members, and new folders.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "hostkernel/file_handles.h"
#include "hostkernel/service.h"
#include "hostkernel/services/files/file_facts.h"

namespace hk {

namespace {

using vek::status_t;

/* The member's file name, or a failure for a name that leaves the folder. */
status_t member_file(const char *name, int32_t length, const char *member_type, std::string *file) {
  std::string_view member;
  // A null name with length 0 gets past this check as an empty name; member_file_name then decides
  // whether it is acceptable.
  if (!counted(name, length, &member)) return file_failure(status_bad_member_name, {""});
  return member_file_name(member, member_type, file);
}

// lstat looks at the entry itself, so a link whose target is gone still counts as present.
bool present(const std::string &path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

status_t host_dir_open(void **dir_out, const char *fileref, void *) {
  if (dir_out == nullptr) return vek::status_bad_request;
  *dir_out = nullptr;
  session_files &files = current_files();
  const fileref_entry *e = files.find(fileref);
  if (e == nullptr) return fileref_not_assigned(fileref, true);
  auto listing = std::make_unique<dir_listing>();
  // The listing covers every path of the fileref. If it fails, the unique_ptr frees the
  // half-filled listing and *dir_out stays null; keep() takes ownership only after success.
  status_t s = list_directory(files, e->paths, listing.get());
  if (vek::status_failed(s)) return s;
  listing->fileref = e->name;
  *dir_out = files.keep(std::move(listing));
  return vek::status_ok;
}
HK_SERVICE(host_dir_open);

status_t host_dir_close(void *dir) { return current_files().close_dir(dir); }
HK_SERVICE(host_dir_close);

// The caller holds the cursor: *state is an index into the snapshot, 0 for the first entry.
// *name_length is the buffer's capacity going in and the name's length coming out, so it must be
// set again before each call; otherwise a 3-character name would leave a capacity of 3 for the
// next one.
status_t host_dir_read(uint64_t *state, void *dir, char *name, int32_t *name_length,
                       int32_t *type_out, uint32_t mask, vek::file_info_record *info) {
  dir_listing *d = current_files().find_dir(dir);
  if (d == nullptr) return status_bad_handle;
  if (state == nullptr || name == nullptr || name_length == nullptr) return vek::status_bad_request;
  if (*state >= d->entries.size()) return status_end_of_directory;
  const auto &[entry, folder] = d->entries[*state];
  status_t s = give_text(entry, name, name_length);
  if (vek::status_failed(s)) return s;
  // The cursor moves on only once the name has been delivered. After a "too long" failure the same
  // entry can be read again with a larger buffer.
  ++*state;
  vek::file_info_record facts{};
  std::string path = folder + "/" + entry;
  /* Any mask (25, say) asks for the entry's size, device type, last
   * modification and type bits. */
  constexpr uint32_t entry_facts = 8 | 16 | vek::info_type | 256;
  // The facts are taken now, not at the open, so an entry deleted since then reports type bits 0.
  // The mask leaves out the path, because a path pointer in the record would refer to the local
  // string and dangle after the return.
  describe_entry(path, mask != 0 ? entry_facts : vek::info_type, &facts);
  if (type_out) *type_out = static_cast<int32_t>(facts.type_bits);
  // The whole record is replaced, so fields that were not described become zero instead of keeping
  // the caller's values.
  if (info != nullptr && mask != 0) *info = facts;
  return vek::status_ok;
}
HK_SERVICE(host_dir_read);

status_t host_dir_has_member(void *dir, const char *name, int32_t length,
                             const char *member_type) {
  dir_listing *d = current_files().find_dir(dir);
  if (d == nullptr) return status_bad_handle;
  std::string file;
  status_t s = member_file(name, length, member_type, &file);
  if (vek::status_failed(s)) return s;
  // One folder holding the file is enough, and a missing member gives the note status here, where
  // host_member_open gives the failure.
  for (const std::string &folder : d->folders)
    if (present(folder + "/" + file)) return vek::status_ok;
  return file_failure(status_file_not_found_note, {file});
}
HK_SERVICE(host_dir_has_member);

/* Reads come from the first folder that has the member, writes go to the
 * first folder. */
status_t host_member_open(void **handle_out, void *dir, const char *name, int32_t length,
                          const char *member_type, vek::file_open_descriptor *parameters) {
  if (handle_out == nullptr) return vek::status_bad_request;
  *handle_out = nullptr;
  session_files &files = current_files();
  dir_listing *d = files.find_dir(dir);
  if (d == nullptr) return status_bad_handle;
  std::string file;
  status_t s = member_file(name, length, member_type, &file);
  if (vek::status_failed(s)) return s;

  // Any of the mode bits 0x2, 0x4 and 0x8 counts as writing; with no parameters the member is
  // opened for reading.
  bool writing = parameters && (parameters->mode & 0xE);
  std::string path;
  // Writing stops at the first folder whether or not the file exists there. Reading clears the
  // path after each miss, so an empty path after the loop means that no folder had the member. A
  // path that fails to resolve ends the search at once, without trying later folders.
  for (const std::string &folder : d->folders) {
    s = files.resolve(folder + "/" + file, path_access::read, &path);
    if (vek::status_failed(s)) return s;
    if (writing || present(path)) break;
    path.clear();
  }
  if (path.empty()) return file_failure(status_file_not_found, {file});
  open_file *f = nullptr;
  s = open_file_at(files, path, {}, d->fileref, true, parameters, &f);
  if (!vek::status_failed(s)) *handle_out = f;
  return s;
}
HK_SERVICE(host_member_open);

status_t host_member_close(void *handle) { return current_files().close(handle, true); }
HK_SERVICE(host_member_close);

/* One folder level with a safe name, in a write folder. */
status_t host_dir_create(char *result, int32_t *result_length, const char *parent,
                         int32_t parent_length, const char *name, int32_t name_length, int32_t,
                         void *) {
  std::string_view folder, level;
  if (result == nullptr || result_length == nullptr || !counted(parent, parent_length, &folder) ||
      !counted(name, name_length, &level))
    return vek::status_bad_request;
  // A level of "." would name the parent itself instead of a new folder.
  if (!safe_entry_name(level) || level == ".")
    return file_failure(status_bad_member_name, {std::string(level)});
  session_files &files = current_files();
  std::string within = folder.empty() ? std::string(".") : std::string(folder);
  std::string parent_path, target;
  status_t s = files.resolve(within, path_access::write, &parent_path);
  if (vek::status_failed(s)) return s;
  // Links in the parent are followed first, so the write permission checked below applies to the
  // place where the folder is really made.
  s = files.follow(parent_path, path_access::write, &target);
  if (vek::status_failed(s)) return s;
  // The root is replaced by an empty text to avoid a double slash: "/" and "a" give "/a", while
  // "/w" and "a" give "/w/a".
  std::string path = (target == "/" ? "" : target) + "/" + std::string(level);
  if (!files.allowed(path, path_access::write)) return file_failure(status_path_refused, {path});
  if (::mkdir(path.c_str(), 0777) != 0) {
    struct stat st;
    // A folder that is already there still gives its path back, with a note status. lstat keeps a
    // link to a folder out of this case, so that is reported as a file error.
    if (errno == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      s = give_text(path, result, result_length);
      return vek::status_failed(s) ? s : file_failure(status_folder_exists_note, {path});
    }
    return file_failure(status_file_error, {path, "made", std::strerror(errno)});
  }
  s = give_text(path, result, result_length);
  // The caller could not learn the path, so the folder just made is removed again and the failure
  // leaves nothing behind.
  if (vek::status_failed(s)) ::rmdir(path.c_str());
  return s;
}
HK_SERVICE(host_dir_create);

}  // namespace hk
