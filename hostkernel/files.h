/*
 * The session's files: its folders, the paths that may be used in them, and
 * its fileref table.
 *
 * Folders.  A session reads files under its read folders (the output
 * folder, the item-store folder, every folder the driver assigns a fileref
 * to, the session's temporary folder) and writes files only under its write
 * folders (the output folder and the temporary folder).  Relative paths are
 * taken from the output folder; with no output folder given, the current
 * folder at session start is the output folder.
 *
 * Paths.  A path names an entry: "." and ".." are resolved and the symbolic
 * links of its folder part are followed, but a link that is the last
 * component stays the link, so type bits, delete and rename act on the
 * entry itself (a link counts as a file and is unlinked, never its target).
 * Opening a file or listing a folder follows such a link only to a target
 * inside the session's folders.
 *
 * Filerefs.  Names of 8 bytes, blank-padded, without regard to case (a NUL
 * ends a name early).  Engines: blank or "DISK" (files and folders of the
 * file system), "TEMP" (a new file in the temporary folder; no path).  An
 * assignment with an all-blank name makes up a name of its own ("#VK00001",
 * "#VK00002", ...) and writes it back; one without a path names a new file
 * in the session's temporary folder.  A list fileref names several files or
 * folders, read one after another as one file; its folders list as one.
 * Engine "CATALOG" names an entry LIB.CAT.NAME.TYPE of a library reference:
 * the file cat/name.type in the libref's folder (hostkernel/catalog_engine.cpp).
 * A fileref made for a temporary name (expect_temporary) takes a bare file
 * name in the temporary folder at its next assignment.
 */
#ifndef VEK_HOSTKERNEL_FILES_H
#define VEK_HOSTKERNEL_FILES_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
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
constexpr vek::status_t status_end_of_directory = vek::status_code(0x00000802u);
constexpr vek::status_t status_path_refused = vek::status_code(0x80001010u);
constexpr vek::status_t status_file_error = vek::status_code(0x80001011u);
constexpr vek::status_t status_bad_member_name = vek::status_code(0x80001012u);
constexpr vek::status_t status_unknown_engine = vek::status_code(0x80001013u);
constexpr vek::status_t status_not_a_directory = vek::status_code(0x80001014u);
constexpr vek::status_t status_bad_handle = vek::status_code(0x80001015u);
constexpr vek::status_t status_not_open_for = vek::status_code(0x80001016u);
constexpr vek::status_t status_bad_record_length = vek::status_code(0x80001018u);
constexpr vek::status_t status_path_too_long = vek::status_code(0x80001019u);
constexpr vek::status_t status_target_exists = vek::status_code(0x8000101Au);
constexpr vek::status_t status_session_folder = vek::status_code(0x8000101Bu);
constexpr vek::status_t status_bad_list = vek::status_code(0x8000101Cu);
constexpr vek::status_t status_list_read_only = vek::status_code(0x8000101Du);
constexpr vek::status_t status_record_length_differs = vek::status_code(0x8000101Eu);
constexpr vek::status_t status_libref_not_assigned = vek::status_code(0x80003806u);
constexpr vek::status_t status_libref_scratch = vek::status_code(0x80003807u);
constexpr vek::status_t status_libref_bad_name = vek::status_code(0x80003808u);
constexpr vek::status_t status_libref_read_only = vek::status_code(0x80003809u);
constexpr vek::status_t status_position_too_large = vek::status_code(0x8000380Au);
constexpr vek::status_t status_folder_exists_note = vek::status_code(0x0000102Eu);
/* The status tree removal gives for a path that is not a folder. */
constexpr vek::status_t status_not_a_folder_tree = vek::status_code(0x801CF00Au);

constexpr size_t fileref_length = 8;

/* A fileref name as the table keys it: upper case, trailing blanks cut. */
std::string fileref_key(const char *name);
/* The 8-byte blank-padded form of a key. */
std::string fileref_padded(std::string_view key);

/* A member or item name: not empty, no "/", "\", ".." or NUL. */
bool safe_entry_name(std::string_view name);

/* Attaches inserts to the next report of status; returns status. */
vek::status_t file_failure(vek::status_t status, std::vector<std::string> inserts);

enum class path_access { read, write };

struct open_file;
struct dir_listing;

/* A library reference: folders, one level each. */
struct libref_entry {
  std::string name;                 /* the key */
  std::vector<std::string> folders; /* absolute */
  uint32_t bits = 0;
  std::string physical;             /* the folder, or the list of folders */
};

struct fileref_entry {
  std::string name;                 /* the key */
  std::string engine;               /* "DISK" or "TEMP" */
  std::vector<std::string> paths;   /* absolute entry paths; more than one: a list */
  const std::string &path() const { return paths.front(); }
  bool is_list() const { return paths.size() > 1; }
};

class session_files {
 public:
  session_files(const std::string &output_dir, const std::string &store_dir);
  ~session_files();
  session_files(const session_files &) = delete;
  session_files &operator=(const session_files &) = delete;

  /* A folder the driver trusts for reading (a script folder, say). */
  void add_read_folder(const std::string &path);

  /* The absolute entry path of text when the access is allowed; else a
   * status (with the path as insert) and an empty result. */
  vek::status_t resolve(std::string_view text, path_access access, std::string *path);
  bool allowed(const std::string &absolute, path_access access) const;
  /* The path an open or a listing reaches from an entry: the entry, or the
   * target of a link when that lies in the session's folders. */
  vek::status_t follow(const std::string &entry, path_access access, std::string *target) const;
  /* True for the session's own folders (output, store, temporary, read). */
  bool is_session_folder(const std::string &absolute) const;

  /* Assigns name (8 bytes, in and out) to a path with an engine (8 bytes,
   * blank or null for DISK).  A null or empty path makes a temporary file
   * name.  A trusted assignment skips the folder check and makes the path a
   * read folder. */
  vek::status_t assign(char *name, const char *engine, std::string_view path, bool trusted);
  /* Assigns name to every path of a list such as ('a' "b"). */
  vek::status_t assign_list(char *name, std::string_view list);
  vek::status_t deassign(const char *name);
  /* The next assignment of name to a bare file name puts it in the
   * temporary folder. */
  void expect_temporary(const std::string &key) { temporary_names_.insert(key); }
  const fileref_entry *find(const char *name) const;

  /* Library references.  SCRATCH is the temporary folder, always there,
   * never deassigned or reassigned. */
  vek::status_t assign_libref(const char *name, std::string_view path, uint32_t bits);
  vek::status_t deassign_libref(const char *name);
  /* The libref of name (blank: SCRATCH), or null with the status set. */
  const libref_entry *find_libref(const char *name, vek::status_t *status);
  /* The first libref whose key follows after (empty: the first). */
  const libref_entry *next_libref(const std::string &after);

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
  /* The session's temporary folder, made at first use (empty: none). */
  std::string temporary_folder();
  /* A new file name in the temporary folder (empty: none). */
  std::string temporary_file();

 private:
  std::string make_name();
  vek::status_t assign_catalog(char *name, std::string_view entry);
  vek::status_t bind(char *name, fileref_entry entry);

  std::string output_;
  std::string store_;
  std::string temporary_;
  std::vector<std::string> read_folders_;
  std::vector<std::string> write_folders_;
  std::map<std::string, fileref_entry> filerefs_;
  std::set<std::string> temporary_names_;
  std::map<std::string, libref_entry> librefs_;
  libref_entry scratch_;
  std::vector<std::unique_ptr<open_file>> open_;
  std::vector<std::unique_ptr<dir_listing>> dirs_;
  uint32_t generated_ = 0;
  uint32_t temporaries_ = 0;
};

/* The fileref's name for messages: the key, or the bytes as given. */
std::string fileref_display(const char *name);

/* A catalog entry LIB.CAT.NAME.TYPE, each part lower-cased: letters,
 * digits, "_" and "-" only, none empty; blanks behind the text are cut. */
struct catalog_entry {
  std::string libref, catalog, name, type;
};
bool parse_catalog_entry(std::string_view entry, catalog_entry *out);

/* The paths of a list text: quoted paths between parentheses, with blanks
 * or commas between; false for a malformed list. */
bool parse_path_list(std::string_view text, std::vector<std::string> *paths);

}  // namespace hk

#endif
