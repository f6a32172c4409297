/*
 * Extraction of entry data into files.  The data goes to a temporary file
 * beside the target, which takes the target's name only once the data is
 * complete and its checks have passed; a failure removes it, and an old
 * file that was to be replaced stays as it was.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/services.h"
#include "host/zip.h"
#include "lauxlib.h"
#include "script/host_file.h"
#include "script/lib/zip_archive.h"
#include "script/script_messages.h"

namespace vek::zipl {

namespace {

// Turns the data an archive is giving for its current entry into a file on disk, or a directory
// entry into folders. Both entry points join a name to the directory argument; file data then goes
// through extract_file, which makes the folders before copy_to_file moves the bytes through the
// archive's shared buffer. Helpers that return a status leave the reporting to their caller. Those
// that return bool have already pushed nil and the message when they give false, so their callers
// must not push again.
constexpr char blanks8[] = "        ";
constexpr char engine_disk[] = "DISK    ";
constexpr uint32_t mode_output = 4242;
constexpr uint32_t format_binary = 2;
constexpr uint64_t copy_buffer = 32768;
constexpr int empty_reads_limit = 16;

// A size above INT32_MAX is capped rather than cast, so that it cannot arrive as a negative
// length: 3000000000 becomes 2147483647.
int32_t length32(size_t n) { return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n); }

/* A fileref assigned to a path for the life of this object. */
class path_fileref {
 public:
  // The name goes in as eight blanks, and what name_ holds after the call is what the other
  // services and the deassign are given. A failed assign is kept in status_, so callers check
  // status() before they use name().
  path_fileref(void *env, const std::string &path) : env_(env) {
    std::memcpy(name_, blanks8, 8);
    status_ = host_fileref_assign(env, name_, path.data(), length32(path.size()), engine_disk);
  }
  ~path_fileref() { release(); }
  // Deassigns at most once; after a failed assign or an earlier release it gives status_ok without
  // a call. copy_data calls it by hand because the destructor drops the status.
  status_t release() {
    if (status_failed(status_) || released_) return status_ok;
    released_ = true;
    return host_fileref_deassign(env_, name_);
  }
  status_t status() const { return status_; }
  const char *name() const { return name_; }

 private:
  void *env_;
  char name_[9] = {};
  status_t status_;
  bool released_ = false;
};

// When the assign fails, *bits is not written, so the status has to be checked before the bits are
// used.
status_t entry_type_bits(void *env, const std::string &path, uint32_t *bits) {
  path_fileref ref(env, path);
  if (status_failed(ref.status())) return ref.status();
  file_info_record info{};
  status_t s = host_file_info(env, nullptr, ref.name(), info_type, &info);
  *bits = info.type_bits;
  return s;
}

status_t delete_path(void *env, const std::string &path) {
  path_fileref ref(env, path);
  if (status_failed(ref.status())) return ref.status();
  return host_file_delete(ref.name(), env);
}

/* A name beside path that nothing has yet. */
status_t unused_beside(void *env, const std::string &path, const char *kind, std::string *out) {
  // For out.txt and kind "part" the candidates run from out.txt.part1 to out.txt.part999. A folder
  // of that name counts as taken just as a file does.
  for (int n = 1; n < 1000; ++n) {
    std::string candidate = path + "." + kind + std::to_string(n);
    uint32_t bits = 0;
    status_t s = entry_type_bits(env, candidate, &bits);
    if (status_failed(s)) return s;
    if (!(bits & file_type_exists)) {
      *out = candidate;
      return status_ok;
    }
  }
  host_set_message_inserts(1, path.data(), static_cast<int64_t>(path.size()));
  return status_zip_output_exists;
}

/* Failures push nil and the host's message at once, before any cleanup
 * (whose services take the message inserts for their own), and give
 * false. */
bool failed(lua_State *L, status_t s) {
  push_failure(L, s);
  return false;
}

/* Copies the archive's current data into the file at temp; true only when
 * the data ended with its end-of-data status. */
bool copy_data(lua_State *L, zip_archive_record *a, const std::string &temp) {
  path_fileref ref(a->environment, temp);
  if (status_failed(ref.status())) return failed(L, ref.status());
  file_open_descriptor d{};
  d.mode = mode_output;
  d.record_format = format_binary;
  d.record_length = static_cast<int32_t>(a->buffer_size > INT32_MAX ? INT32_MAX : a->buffer_size);
  void *handle = nullptr;
  status_t s = host_file_open(&handle, a->environment, ref.name(), &d);
  if (status_failed(s)) return failed(L, s);
  // The buffer belongs to the archive and stays with it after the copy, so it is grown only when
  // it holds less than 32768 bytes.
  if (a->buffer_size < copy_buffer && !grow_buffer(a, copy_buffer)) {
    failed(L, status_out_of_memory);
    host_file_close(handle);
    return false;
  }
  bool ok = true;
  int empty = 0;
  for (;;) {
    // The second item carries the buffer's capacity into the read and the number of bytes out of
    // it, so the items have to be built anew for each pass.
    host_arg_item items[2] = {item_pointer(0, a->buffer), item_of(0, item_type_uint)};
    items[1].value.u = static_cast<uint32_t>(a->buffer_size);
    s = kernel_call_method(a->top, nullptr, method_read, 2, items);
    uint32_t got = items[1].value.u;
    bool end = status_condition(s) == condition_end_of_data;
    if (status_failed(s) || (s != status_ok && !end)) {
      /* A failure, or a warning other than the end of the data. */
      ok = failed(L, s);
      break;
    }
    // The end-of-data status may come together with the last bytes, so they are written before end
    // is acted on.
    if (got > 0) {
      empty = 0;
      status_t w = host_file_write(handle, static_cast<const char *>(a->buffer), static_cast<int32_t>(got), 0);
      // A write warning stops the copy as a failure does; having no failure status of its own, it
      // is reported as status_bad_request.
      if (w != status_ok) {
        ok = failed(L, status_failed(w) ? w : status_bad_request);
        break;
      }
    }
    if (end) break;
    // Sixteen empty reads in a row are tolerated and the seventeenth gives up, so a stream that
    // gives neither data nor an end cannot hold the loop forever. A read with data starts the
    // count again.
    if (got == 0 && ++empty > empty_reads_limit) {
      ok = failed(L, status_bad_request);
      break;
    }
  }
  // The close and the release run after a failure too, but their own status is pushed only while
  // ok still holds; otherwise a second nil and message would land on the Lua stack.
  s = host_file_close(handle);
  if (ok && status_failed(s)) ok = failed(L, s);
  s = ref.release();
  if (ok && status_failed(s)) ok = failed(L, s);
  return ok;
}

// The caller's result is already settled when this runs, so a delete that fails is reported to the
// host and changes nothing else.
void remove_quietly(void *env, const std::string &path) {
  status_t d = delete_path(env, path);
  if (status_failed(d)) host_report_rc(nullptr, d);
}

/* zip_copy_to_file through a temporary file beside the target. */
bool copy_to_file(lua_State *L, zip_archive_record *a, const std::string &path, bool overwrite) {
  void *env = a->environment;
  uint32_t bits = 0;
  status_t s = entry_type_bits(env, path, &bits);
  if (status_failed(s)) return failed(L, s);
  bool exists = (bits & file_type_exists) != 0;
  // This refusal and the next come before copy_data, so a refused call has read none of the
  // entry's data.
  if (exists && !overwrite) {
    host_set_message_inserts(1, path.data(), static_cast<int64_t>(path.size()));
    return failed(L, status_zip_output_exists);
  }
  if (exists && !(bits & file_type_file)) {
    const char why[] = "a folder stands at its path";
    host_set_message_inserts(2, path.data(), static_cast<int64_t>(path.size()), why,
                             static_cast<int64_t>(sizeof why - 1));
    return failed(L, status_zip_name_refused);
  }
  std::string temp;
  s = unused_beside(env, path, "part", &temp);
  if (status_failed(s)) return failed(L, s);
  if (!copy_data(L, a, temp)) {
    remove_quietly(env, temp);
    return false;
  }
  /* The old file makes way only now, and comes back if the new one cannot
   * take its name. */
  std::string old;
  // When out.txt exists, it is renamed to out.txt.old1, then out.txt.part1 becomes out.txt, and
  // out.txt.old1 is deleted last.
  if (exists) {
    s = unused_beside(env, path, "old", &old);
    if (!status_failed(s))
      s = host_path_rename(path.data(), length32(path.size()), old.data(), length32(old.size()), env);
    if (status_failed(s)) {
      failed(L, s);
      remove_quietly(env, temp);
      return false;
    }
  }
  s = host_path_rename(temp.data(), length32(temp.size()), path.data(), length32(path.size()), env);
  if (status_failed(s)) {
    failed(L, s);
    remove_quietly(env, temp);
    // The status is dropped here because the failure that led to this point has already been
    // pushed.
    if (exists) host_path_rename(old.data(), length32(old.size()), path.data(), length32(path.size()), env);
    return false;
  }
  if (exists) remove_quietly(env, old);
  return true;
}

/* zip_make_directories over the output path's first walk bytes, from the
 * target directory's length. */
status_t make_directories(void *env, const std::string &path, size_t walk, size_t dir_length) {
  // With path "out/a/b/f.txt", dir_length 3 and walk 8, start steps over the separator to 4; "a"
  // is then made under "out/" and "b" under "out/a/". The target directory itself is not made.
  size_t start = dir_length;
  if (dir_length > 0 && start < path.size() && (path[start] == '\\' || path[start] == '/')) start = dir_length + 1;
  while (start < walk) {
    size_t slash = path.find('/', start);
    // A level counts only when a slash inside the walk closes it; text after the last slash does
    // not become a folder.
    if (slash == std::string::npos || slash >= walk) return status_ok;
    size_t level = slash - start;
    if (level == 0) return status_ok;
    char result[path_capacity];
    int32_t length = path_capacity;
    status_t s = host_dir_create(result, &length, path.data(), length32(start), path.data() + start,
                                 length32(level), 0, env);
    // A folder that is already there is no failure, so several entries can go into the same one.
    if (status_failed(s) && status_plain_condition(s) != condition_already_exists) return s;
    start = slash + 1;
  }
  return status_ok;
}

status_t join_path(const char *name, size_t name_length, const char *dir, size_t dir_length, std::string *out) {
  char result[path_capacity];
  // The length is the capacity, 260, on the way in and the joined path's length on the way out.
  int32_t length = path_capacity;
  status_t s = host_path_join(result, &length, name, length32(name_length), nullptr, dir, length32(dir_length));
  if (status_failed(s)) return s;
  out->assign(result, static_cast<size_t>(length));
  return status_ok;
}

// Returns the number of Lua results: 1 for true, 2 for nil and the message.
int extract_file(lua_State *L, zip_archive_record *a, const std::string &path, size_t dir_length, bool overwrite) {
  char name[path_capacity], folder[path_capacity];
  int32_t name_length = path_capacity, folder_length = path_capacity;
  status_t s = host_path_split(name, &name_length, path.data(), length32(path.size()), folder, &folder_length);
  if (status_failed(s)) return push_failure(L, s);
  // Taking the file name's length off the path leaves the last slash inside the walk, which
  // make_directories needs to close the last folder level.
  s = make_directories(a->environment, path, path.size() - static_cast<size_t>(name_length), dir_length);
  if (status_failed(s)) return push_failure(L, s);
  if (!copy_to_file(L, a, path, overwrite)) return 2;
  lua_pushboolean(L, 1);
  return 1;
}

int answer(lua_State *L, status_t s) {
  if (s != status_ok) return push_failure(L, s);
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace

int extract_entry(lua_State *L, zip_archive_record *a, const char *meta) {
  // The argument checks that can raise a Lua error stand before the first std::string, because an
  // error raised by longjmp would not run its destructor.
  zip_entry_record *e = check_entry(L, 2, meta);
  size_t dir_length = 0;
  const char *dir = luaL_optlstring(L, 3, "", &dir_length);
  bool overwrite = lua_toboolean(L, 4) != 0;
  // The answers are read by position below, items[1] for the directory flag and items[2] for the
  // mode, so the order matters.
  host_arg_item items[3] = {item_text(attr_name, "", 0), item_of(attr_is_directory, item_type_boolean),
                            item_of(attr_zip_mode, item_type_uint)};
  status_t s = object_call_fixed(e->entry, method_get_attributes, 3, items);
  if (status_failed(s)) return push_failure(L, s);
  /* Only the entry whose data the archive gives now is written. */
  if (e->entry != a->current) {
    host_set_message_inserts(1, e->name, static_cast<int64_t>(e->name_length));
    return push_failure(L, status_zip_entry_not_current);
  }
  std::string name(e->name, e->name_length);
  const char *why = zip_name_refusal(name);
  // The mask keeps the file type and drops the permission bits: mode 0120777 gives 0120000, which
  // is S_IFLNK. A refusal of the name takes precedence as the reason.
  if (why == nullptr && (items[2].value.u & S_IFMT) == S_IFLNK) why = "it is a link";
  if (why != nullptr) {
    host_set_message_inserts(2, name.data(), static_cast<int64_t>(name.size()), why,
                             static_cast<int64_t>(std::strlen(why)));
    return push_failure(L, status_zip_name_refused);
  }
  std::string path;
  s = join_path(name.data(), name.size(), dir, dir_length, &path);
  if (status_failed(s)) return push_failure(L, s);
  // A directory entry has no data to copy, so the whole path is walked and copy_to_file is not
  // reached.
  if (items[1].value.counted.boolean != 0) return answer(L, make_directories(a->environment, path, path.size(), dir_length));
  return extract_file(L, a, path, dir_length, overwrite);
}

int extract_named(lua_State *L, zip_archive_record *a) {
  size_t name_length = 0, dir_length = 0;
  const char *name = luaL_checklstring(L, 2, &name_length);
  const char *dir = luaL_optlstring(L, 3, "", &dir_length);
  bool overwrite = lua_toboolean(L, 4) != 0;
  // The data written is that of the current entry, whatever name the caller chose for the output,
  // so without a current entry there is nothing to write.
  if (a->current == nullptr) {
    host_set_message_inserts(1, name, static_cast<int64_t>(name_length));
    return push_failure(L, status_zip_entry_not_current);
  }
  std::string path;
  status_t s = join_path(name, name_length, dir, dir_length, &path);
  if (status_failed(s)) return push_failure(L, s);
  return extract_file(L, a, path, dir_length, overwrite);
}

}  // namespace vek::zipl
