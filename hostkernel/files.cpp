/*
 * Turns the path texts and 8-byte names that callers pass into absolute paths, tests them against
 * the session's read and write folders, and keeps the tables of filerefs, librefs and open
 * handles. A text goes through resolve, which settles its folder part and asks allowed; follow
 * does the same for a link in the last place, so reaching a file's contents takes both steps.
 * Names pass through fileref_key first, so both name tables are searched by one form. Failures
 * mostly leave their message texts with the current session through set_inserts and come back as a
 * status.
 */
#include "hostkernel/files.h"

#include <limits.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "hostkernel/file_handles.h"
#include "hostkernel/session.h"

namespace hk {

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char is needed: toupper is undefined for the negative values a plain char
// may hold.
std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

/* The absolute, normalised form of p with the symbolic links of its
 * existing part followed. */
/* Whether the system would refuse p for the length of its name. */
bool name_too_long(const fs::path &p) {
  // PATH_MAX counts the ending NUL, so a path of exactly that size is already too long; NAME_MAX
  // does not count it, hence the plain > below.
  if (p.native().size() >= PATH_MAX) return true;
  for (const fs::path &part : p)
    if (part.native().size() > NAME_MAX) return true;
  return false;
}

// Tries three ways in turn: the kernel's name for a descriptor, realpath, and weakly_canonical for
// paths that do not exist yet. An empty result means failure, and callers have to test for it.
std::string settled(const fs::path &p) {
  std::error_code ec;
  fs::path abs = p.is_absolute() ? p : fs::absolute(p, ec);
  if (ec) return {};
  // ".." is taken out of the text before links are followed: "/a/link/../b" becomes "/a/b",
  // wherever link points.
  fs::path normal = abs.lexically_normal();
  /* An existing path is settled by the system in one walk: the name the
   * kernel gives a descriptor of it. */
  int fd = ::open(normal.c_str(), O_PATH | O_CLOEXEC);
  // O_PATH needs no read permission on the file itself. When the open fails, as for a missing
  // file, the ways below take over.
  if (fd >= 0) {
    char link[32], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink adds no NUL, so the string is built from n.
    ssize_t n = ::readlink(link, target, sizeof target);
    ::close(fd);
    // A result that fills the buffer may have been cut, so it is passed over, as is one that is
    // not an absolute path.
    if (n > 0 && n < static_cast<ssize_t>(sizeof target) && target[0] == '/')
      return std::string(target, static_cast<size_t>(n));
  }
  // realpath succeeds only when the whole path exists; with a null buffer it allocates the result,
  // which has to be freed here.
  if (char *real = ::realpath(normal.c_str(), nullptr)) {
    std::string s(real);
    std::free(real);
    return s;
  }
  // Settles the leading part that exists and appends the rest as text, so a file about to be made
  // gets a path too.
  fs::path w = fs::weakly_canonical(normal, ec);
  if (ec) return {};
  // Trailing slashes go because the folder checks compare bytes; "/" itself is kept.
  std::string s = w.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

/* The entry path of p: "." and ".." resolved, the folder part's links
 * followed, the last component kept as it is. */
std::string entry_of(const fs::path &p) {
  std::error_code ec;
  fs::path abs = p.is_absolute() ? p : fs::absolute(p, ec);
  if (ec) return {};
  std::string normal = abs.lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  // The root has no last component to split off.
  if (normal == "/") return normal;
  fs::path n(normal);
  // Only the parent is settled. If "/out/l" is a link to "/data", then "/out/l/x" gives "/data/x",
  // while "/out/l" stays "/out/l".
  std::string parent = settled(n.parent_path());
  if (parent.empty()) return {};
  return parent == "/" ? "/" + n.filename().string() : parent + "/" + n.filename().string();
}

// Compares bytes only, so both arguments must already be absolute and settled.
bool inside(const std::string &path, const std::string &folder) {
  // An empty folder string contains nothing.
  if (folder.empty()) return false;
  if (path == folder) return true;
  if (folder == "/") return true;
  // The byte after the prefix must be a slash: for the folder "/out", "/out/a" passes, but
  // "/output/a" has 'p' there and fails.
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// Without a current session the texts are dropped; the caller still returns its status.
void set_inserts(vek::status_t status, std::vector<std::string> texts) {
  if (session::has_current()) session::current().inserts().set_for(status, std::move(texts));
}

}  // namespace

vek::status_t file_failure(vek::status_t status, std::vector<std::string> inserts) {
  set_inserts(status, std::move(inserts));
  return status;
}

// On false, paths may hold the items read before the error, so use it only after true.
bool parse_path_list(std::string_view text, std::vector<std::string> *paths) {
  paths->clear();
  size_t i = 0;
  auto skip = [&](bool commas) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || (commas && text[i] == ',')))
      ++i;
  };
  skip(false);
  if (i >= text.size() || text[i] != '(') return false;
  ++i;
  for (;;) {
    skip(true);
    if (i >= text.size()) return false;
    if (text[i] == ')') break;
    char quote = text[i];
    if (quote != '\'' && quote != '"') return false;
    std::string item;
    for (++i;; ++i) {
      if (i >= text.size()) return false;
      // A doubled quote stands for one quote of the item: 'it''s' gives it's. A single one ends
      // the item.
      if (text[i] == quote) {
        if (i + 1 < text.size() && text[i + 1] == quote) {
          item.push_back(quote);
          ++i;
          continue;
        }
        ++i;
        break;
      }
      item.push_back(text[i]);
    }
    if (item.empty()) return false;
    paths->push_back(std::move(item));
    // A closing quote must be followed by a separator or the closing parenthesis, so ('a'x) and
    // ('a'"b") are refused.
    if (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != ')' && text[i] != '\t')
      return false;
  }
  ++i;
  skip(false);
  // Text behind the parenthesis other than blanks or tabs makes the list malformed, and so does an
  // empty list "()".
  return i == text.size() && !paths->empty();
}

std::string fileref_key(const char *name) {
  if (name == nullptr) return {};
  // Reads at most 8 bytes, so a full-length name needs no NUL behind it.
  size_t n = strnlen(name, fileref_length);
  std::string key = upper_ascii(std::string_view(name, n));
  while (!key.empty() && key.back() == ' ') key.pop_back();
  return key;
}

std::string fileref_padded(std::string_view key) {
  std::string s(key.substr(0, fileref_length));
  s.resize(fileref_length, ' ');
  return s;
}

std::string fileref_display(const char *name) {
  std::string key = fileref_key(name);
  return key.empty() ? std::string("(blank)") : key;
}

// ".." is refused anywhere in the name, so "a..b" fails as well.
bool safe_entry_name(std::string_view name) {
  if (name.empty() || name == ".") return false;
  if (name.find('\0') != std::string_view::npos) return false;
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return false;
  return name.find("..") == std::string_view::npos;
}

session_files::session_files(const std::string &output_dir, const std::string &store_dir) {
  std::error_code ec;
  if (!output_dir.empty()) fs::create_directories(output_dir, ec);
  output_ = settled(output_dir.empty() ? fs::current_path(ec) : fs::path(output_dir));
  if (!store_dir.empty()) store_ = settled(store_dir);
  if (!output_.empty()) {
    read_folders_.push_back(output_);
    write_folders_.push_back(output_);
  }
  if (!store_.empty()) read_folders_.push_back(store_);
}

session_files::~session_files() {
  // Open files and listings are destroyed before the temporary folder is removed, as they may
  // still refer to files in it.
  open_.clear();
  dirs_.clear();
  if (!temporary_.empty()) {
    std::error_code ec;
    fs::remove_all(temporary_, ec);
  }
}

// The path may also be a single file: inside accepts an equal path, so just that file becomes
// readable.
void session_files::add_read_folder(const std::string &path) {
  std::string p = settled(path);
  if (!p.empty() && std::find(read_folders_.begin(), read_folders_.end(), p) == read_folders_.end())
    read_folders_.push_back(p);
}

bool session_files::allowed(const std::string &absolute, path_access access) const {
  const auto &folders = access == path_access::write ? write_folders_ : read_folders_;
  for (const std::string &f : folders)
    if (inside(absolute, f)) return true;
  return false;
}

vek::status_t session_files::resolve(std::string_view text, path_access access, std::string *path) {
  path->clear();
  std::string given(text);
  if (given.empty() || given.find('\0') != std::string::npos) {
    set_inserts(status_path_refused, {given});
    return status_path_refused;
  }
  fs::path p(given);
  // With the output folder "/out", the text "../x" becomes "/x" in entry_of, and the folder check
  // then judges that path.
  if (p.is_relative()) p = fs::path(output_) / p;
  // Tested ahead of the folder check, so that an overlong name is reported as such and not as a
  // refused path.
  if (name_too_long(p)) {
    set_inserts(status_file_error, {given, "used", std::strerror(ENAMETOOLONG)});
    return status_file_error;
  }
  std::string abs = entry_of(p);
  if (abs.empty() || !allowed(abs, access)) {
    set_inserts(status_path_refused, {given});
    return status_path_refused;
  }
  *path = abs;
  return vek::status_ok;
}

vek::status_t session_files::follow(const std::string &entry, path_access access,
                                    std::string *target) const {
  *target = entry;
  std::error_code ec;
  // A missing entry is no link and passes unchanged, so a file about to be made gets through.
  if (!fs::is_symlink(entry, ec)) return vek::status_ok;
  // settled follows a whole chain of links, and it is the final target that is checked.
  std::string reached = settled(fs::path(entry));
  if (reached.empty() || !allowed(reached, access)) {
    set_inserts(status_path_refused, {entry});
    return status_path_refused;
  }
  *target = reached;
  return vek::status_ok;
}

// Matches whole paths only; an entry below one of these folders gives false. A file added by a
// trusted assignment counts too.
bool session_files::is_session_folder(const std::string &absolute) const {
  if (absolute == "/" || absolute == output_ || absolute == store_ || absolute == temporary_)
    return true;
  for (const std::string &f : read_folders_)
    if (absolute == f) return true;
  for (const std::string &f : write_folders_)
    if (absolute == f) return true;
  return false;
}

// Builds a name but makes no file. The counter rises first, so the first name is "temp00001.dat".
std::string session_files::temporary_file() {
  std::string folder = temporary_folder();
  if (folder.empty()) return {};
  char file[32];
  std::snprintf(file, sizeof file, "temp%05u.dat", ++temporaries_);
  return folder + "/" + file;
}

std::string session_files::temporary_folder() {
  if (temporary_.empty()) {
    std::error_code ec;
    std::string base = (fs::temp_directory_path(ec) / "vekhost-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, NUL-ended copy.
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) != nullptr) {
      // Stored in settled form, since the paths compared with it later are settled too. After a
      // failure the member stays empty and the next call tries again.
      temporary_ = settled(name.data());
      read_folders_.push_back(temporary_);
      write_folders_.push_back(temporary_);
    }
  }
  return temporary_;
}

std::string session_files::make_name() {
  for (;;) {
    char text[16];
    // Five digits behind "#VK" fill the 8 bytes exactly; the modulo keeps the number from growing
    // to six. Names already in the table are passed over.
    std::snprintf(text, sizeof text, "#VK%05u", ++generated_ % 100000u);
    if (filerefs_.find(text) == filerefs_.end()) return text;
  }
}

vek::status_t session_files::assign(char *name, const char *engine, std::string_view path,
                                    bool trusted) {
  if (name == nullptr) return vek::status_bad_request;
  std::string engine_key = fileref_key(engine);
  if (engine_key == "CATALOG") return assign_catalog(name, path);
  if (!engine_key.empty() && engine_key != "DISK" && engine_key != "TEMP") {
    set_inserts(status_unknown_engine, {engine_key});
    return status_unknown_engine;
  }

  fileref_entry entry;
  entry.engine = engine_key == "TEMP" ? "TEMP" : "DISK";
  std::string resolved;
  // TEMP ignores a given path.
  if (path.empty() || entry.engine == "TEMP") {
    resolved = temporary_file();
    if (resolved.empty()) {
      set_inserts(status_file_error, {"(temporary)", "made", "no temporary folder"});
      return status_file_error;
    }
  } else if (trusted) {
    // Unlike resolve, this follows a link in the last place too, so the fileref holds the target.
    resolved = settled(std::string(path));
    if (resolved.empty() || std::string(path).find('\0') != std::string::npos) {
      set_inserts(status_path_refused, {std::string(path)});
      return status_path_refused;
    }
    add_read_folder(resolved);
  } else if (path.find('/') == std::string_view::npos &&
             temporary_names_.erase(fileref_key(name)) > 0) {
    // The erase in the condition uses up the expectation. A path with a slash fails the first test
    // and leaves it standing.
    resolved = temporary_folder() + "/" + std::string(path);
  } else {
    // Judged for reading only, as an assignment does not say how the file will be used; write
    // access is a matter for the open.
    vek::status_t s = resolve(path, path_access::read, &resolved);
    if (vek::status_failed(s)) return s;
  }
  entry.paths.push_back(std::move(resolved));
  return bind(name, std::move(entry));
}

vek::status_t session_files::assign_list(char *name, std::string_view list) {
  if (name == nullptr) return vek::status_bad_request;
  std::vector<std::string> texts;
  if (!parse_path_list(list, &texts)) {
    set_inserts(status_bad_list, {std::string(list)});
    return status_bad_list;
  }
  fileref_entry entry;
  entry.engine = "DISK";
  // bind runs only after every path has resolved, so a refused path leaves an earlier assignment
  // of the name as it was.
  for (const std::string &t : texts) {
    std::string resolved;
    vek::status_t s = resolve(t, path_access::read, &resolved);
    if (vek::status_failed(s)) return s;
    entry.paths.push_back(std::move(resolved));
  }
  return bind(name, std::move(entry));
}

vek::status_t session_files::bind(char *name, fileref_entry entry) {
  std::string key = fileref_key(name);
  if (key.empty()) {
    key = make_name();
    std::string padded = fileref_padded(key);
    // Writes exactly 8 bytes and no NUL, so the caller's buffer must be writable and at least that
    // long.
    std::memcpy(name, padded.data(), fileref_length);
  }
  entry.name = key;
  // Replaces an earlier entry in its map node: a pointer from find stays valid and sees the new
  // paths. After deassign it dangles.
  filerefs_[key] = std::move(entry);
  return vek::status_ok;
}

vek::status_t session_files::deassign(const char *name) {
  std::string key = fileref_key(name);
  auto it = filerefs_.find(key);
  if (key.empty() || it == filerefs_.end()) {
    set_inserts(status_not_assigned, {fileref_display(name)});
    return status_not_assigned;
  }
  filerefs_.erase(it);
  return vek::status_ok;
}

const fileref_entry *session_files::find(const char *name) const {
  std::string key = fileref_key(name);
  if (key.empty()) return nullptr;
  auto it = filerefs_.find(key);
  return it == filerefs_.end() ? nullptr : &it->second;
}

}  // namespace hk

namespace hk {

// The object's address serves as the handle; it stays put when the vector grows, because the
// vector holds pointers.
open_file *session_files::keep(std::unique_ptr<open_file> file) {
  open_.push_back(std::move(file));
  return open_.back().get();
}

// Compares addresses without reading through handle, so a stale or foreign pointer gives null.
open_file *session_files::find_open(const void *handle) const {
  if (handle == nullptr) return nullptr;
  for (const auto &f : open_)
    if (f.get() == handle) return f.get();
  return nullptr;
}

vek::status_t session_files::close(void *handle, bool member) {
  for (auto it = open_.begin(); it != open_.end(); ++it) {
    // The member flag must agree as well, so a member is not closed as a plain file or the other
    // way round.
    if (it->get() != handle || (*it)->member != member) continue;
    // Flushed here because a destructor could not report the failure. The path is copied before
    // erase destroys the object, and the handle is gone even when the flush failed.
    bool flushed = (*it)->stream == nullptr || std::fflush((*it)->stream) == 0;
    std::string path = (*it)->path;
    open_.erase(it);
    if (!flushed) {
      set_inserts(status_file_error, {path, "written", "the last records were not written"});
      return status_file_error;
    }
    return vek::status_ok;
  }
  return status_bad_handle;
}

dir_listing *session_files::keep(std::unique_ptr<dir_listing> dir) {
  dirs_.push_back(std::move(dir));
  return dirs_.back().get();
}

dir_listing *session_files::find_dir(const void *handle) const {
  if (handle == nullptr) return nullptr;
  for (const auto &d : dirs_)
    if (d.get() == handle) return d.get();
  return nullptr;
}

vek::status_t session_files::close_dir(void *handle) {
  for (auto it = dirs_.begin(); it != dirs_.end(); ++it)
    if (it->get() == handle) {
      dirs_.erase(it);
      return vek::status_ok;
    }
  return status_bad_handle;
}

}  // namespace hk

namespace hk {

namespace {

constexpr char scratch_name[] = "SCRATCH";

// Expects a key from fileref_key, hence no lower-case letters.
bool libref_name_valid(const std::string &key) {
  if (key.empty() || key.size() > fileref_length || (key[0] >= '0' && key[0] <= '9')) return false;
  for (char c : key)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace

vek::status_t session_files::assign_libref(const char *name, std::string_view path, uint32_t bits) {
  std::string key = fileref_key(name);
  if (key == scratch_name) return file_failure(status_libref_scratch, {});
  if (!libref_name_valid(key)) return file_failure(status_libref_bad_name, {fileref_display(name)});
  std::vector<std::string> texts;
  size_t first = path.find_first_not_of(' ');
  // A parenthesis as the first non-blank character marks a list; other text is one path, taken
  // whole with its blanks.
  if (first != std::string_view::npos && path[first] == '(') {
    if (!parse_path_list(path, &texts)) return file_failure(status_bad_list, {std::string(path)});
  } else {
    texts.emplace_back(path);
  }
  libref_entry entry;
  entry.name = key;
  for (const std::string &t : texts) {
    std::string folder, target;
    vek::status_t s = resolve(t, path_access::read, &folder);
    if (vek::status_failed(s)) return s;
    // The link's target is stored, so changing the link later does not move the libref.
    s = follow(folder, path_access::read, &target);
    if (vek::status_failed(s)) return s;
    std::error_code ec;
    if (!fs::is_directory(target, ec)) return file_failure(status_not_a_directory, {t});
    entry.folders.push_back(target);
  }
  // Bit 0x1 is set whenever there are several folders, whatever the caller passed.
  entry.bits = bits | (entry.folders.size() > 1 ? 0x1u : 0u);
  if (entry.folders.size() == 1) {
    entry.physical = entry.folders.front();
  } else {
    // Two folders /a and /b give ('/a' '/b'); a size above 1 shows that an item already follows
    // the parenthesis.
    entry.physical = "(";
    for (const std::string &f : entry.folders)
      entry.physical += (entry.physical.size() > 1 ? " '" : "'") + f + "'";
    entry.physical += ")";
  }
  librefs_[key] = std::move(entry);
  return vek::status_ok;
}

vek::status_t session_files::deassign_libref(const char *name) {
  std::string key = fileref_key(name);
  if (key == scratch_name) return file_failure(status_libref_scratch, {});
  auto it = librefs_.find(key);
  if (key.empty() || it == librefs_.end())
    return file_failure(status_libref_not_assigned, {fileref_display(name)});
  librefs_.erase(it);
  return vek::status_ok;
}

const libref_entry *session_files::find_libref(const char *name, vek::status_t *status) {
  *status = vek::status_ok;
  std::string key = fileref_key(name);
  if (key.empty() || key == scratch_name) {
    // Filled at first use and kept apart from librefs_, so next_libref has to merge it in.
    if (scratch_.folders.empty()) {
      std::string folder = temporary_folder();
      if (folder.empty()) {
        *status = file_failure(status_file_error, {"(temporary)", "made", "no temporary folder"});
        return nullptr;
      }
      scratch_.name = scratch_name;
      scratch_.folders = {folder};
      scratch_.physical = folder;
    }
    return &scratch_;
  }
  auto it = librefs_.find(key);
  if (it == librefs_.end()) {
    *status = file_failure(status_libref_not_assigned, {fileref_display(name)});
    return nullptr;
  }
  return &it->second;
}

const libref_entry *session_files::next_libref(const std::string &after) {
  auto it = librefs_.upper_bound(after);
  // Puts SCRATCH in its sorted place: with LIB and WORK assigned, LIB is followed by SCRATCH, and
  // SCRATCH by WORK.
  bool scratch_next = after < scratch_name && (it == librefs_.end() || scratch_name < it->first);
  if (scratch_next) {
    vek::status_t s;
    return find_libref(scratch_name, &s);
  }
  return it == librefs_.end() ? nullptr : &it->second;
}

}  // namespace hk
