/*
 * The session's files: its folders, the paths that may be used in them, and
 * its fileref table.
 *
 * Folders.  A session reads files under its read folders (the output
 * folder, the item-store folder, every folder the driver assigns a fileref
 * to, the session's temporary folder) and writes files only under its
 * output folder and its temporary folder.  Relative paths are taken from the
 * output folder; with no output folder given, the current folder at session
 * start is the output folder.  A path is judged after "." and ".." are
 * resolved and after every symbolic link of its existing part is followed.
 *
 * Filerefs.  Names of 8 bytes, blank-padded, without regard to case (a NUL
 * ends a name early).  Engines: blank or "DISK" (files and folders of the
 * file system).  An assignment with an all-blank name makes up a name of its
 * own ("#VK00001", "#VK00002", ...) and writes it back; one without a path
 * names a new file in the session's temporary folder.
 */
#ifndef VEK_HOSTKERNEL_FILES_H
#define VEK_HOSTKERNEL_FILES_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"

namespace hk {

/* The stand-in's file statuses (conditions 0x1004 and 0x1006 are shared). */
constexpr vek::status_t status_not_assigned = vek::status_code(0x80001004u);
constexpr vek::status_t status_not_assigned_note = vek::status_code(0x00001004u);
constexpr vek::status_t status_file_not_found = vek::status_code(0x80001006u);
constexpr vek::status_t status_file_not_found_note = vek::status_code(0x00001006u);
constexpr vek::status_t status_end_of_data = vek::status_code(0x00000801u);
constexpr vek::status_t status_path_refused = vek::status_code(0x80001010u);
constexpr vek::status_t status_file_error = vek::status_code(0x80001011u);
constexpr vek::status_t status_bad_member_name = vek::status_code(0x80001012u);
constexpr vek::status_t status_unknown_engine = vek::status_code(0x80001013u);
constexpr vek::status_t status_not_a_directory = vek::status_code(0x80001014u);
constexpr vek::status_t status_bad_handle = vek::status_code(0x80001015u);
constexpr vek::status_t status_not_open_for = vek::status_code(0x80001016u);

constexpr size_t fileref_length = 8;

/* A fileref name as the table keys it: upper case, trailing blanks cut. */
std::string fileref_key(const char *name);
/* The 8-byte blank-padded form of a key. */
std::string fileref_padded(std::string_view key);

/* A member or item name: not empty, no "/", "\", ".." or NUL. */
bool safe_entry_name(std::string_view name);

enum class path_access { read, write };

struct open_file;
struct dir_listing;

struct fileref_entry {
  std::string name;           /* the key */
  std::string engine;         /* "DISK" */
  std::string path;           /* absolute, normalised */
};

class session_files {
 public:
  session_files(const std::string &output_dir, const std::string &store_dir);
  ~session_files();
  session_files(const session_files &) = delete;
  session_files &operator=(const session_files &) = delete;

  /* A folder the driver trusts for reading (a script folder, say). */
  void add_read_folder(const std::string &path);

  /* The absolute path of text when the access is allowed; else a status
   * (with the path as insert) and an empty result. */
  vek::status_t resolve(std::string_view text, path_access access, std::string *path);
  bool allowed(const std::string &absolute, path_access access) const;

  /* Assigns name (8 bytes, in and out) to a path with an engine (8 bytes,
   * blank or null for DISK).  A null or empty path makes a temporary file
   * name.  A trusted assignment skips the folder check and makes the path a
   * read folder. */
  vek::status_t assign(char *name, const char *engine, std::string_view path, bool trusted);
  vek::status_t deassign(const char *name);
  const fileref_entry *find(const char *name) const;

  /* Open files and directories of the session; closed with it at the latest. */
  open_file *keep(std::unique_ptr<open_file> file);
  open_file *find_open(const void *handle) const;
  vek::status_t close(void *handle, bool member);
  dir_listing *keep(std::unique_ptr<dir_listing> dir);
  dir_listing *find_dir(const void *handle) const;
  vek::status_t close_dir(void *handle);
  size_t open_count() const { return open_.size() + dirs_.size(); }

  const std::string &output_folder() const { return output_; }
  const std::string &store_folder() const { return store_; }

 private:
  std::string make_name();
  std::string temporary_folder();

  std::string output_;
  std::string store_;
  std::string temporary_;
  std::vector<std::string> read_folders_;
  std::vector<std::string> write_folders_;
  std::map<std::string, fileref_entry> filerefs_;
  std::vector<std::unique_ptr<open_file>> open_;
  std::vector<std::unique_ptr<dir_listing>> dirs_;
  uint32_t generated_ = 0;
  uint32_t temporaries_ = 0;
};

/* The fileref's name for messages: the key, or the bytes as given. */
std::string fileref_display(const char *name);

}  // namespace hk

#endif
