/*
 * utils.zipFile: an archive named by a fileref (item 526), read through
 * its central directory with libzip (read-only; the directory is checked
 * first, central_check.h).  Attribute 6181 (method 2) is a
 * Collection.AssociativeArray of the entries, name to entry object, in
 * directory order; 6182 {0, text, name} {0, object, out} finds an entry
 * (null when there is none); 6183 {0, object, entry} {0, object, out}
 * opens an input stream over an entry's data.
 *
 * utils.zipentrystream, the input stream: 136 {0, pointer, buffer} {0,
 * uint, capacity}: the count read back, 0 with the end-of-data warning at
 * the end (after libzip's CRC check); 5914 {0, uint, count} skips; 494
 * closes.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "host/zip.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/host_state.h"
#include "hostkernel/classes/output_items.h"
#include "hostkernel/classes/state_lifecycle.h"
#include "hostkernel/classes/zip/central_check.h"
#include "hostkernel/classes/zip/zip_states.h"
#include "hostkernel/files.h"
#include "hostkernel/services/files/file_facts.h"

namespace hk::zip {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

// Shared by the zipFile object and each stream opened from it, so the libzip handle lives until
// the last of them lets go. zip_discard closes it without trying to write anything.
struct archive {
  zip_t *za = nullptr;
  std::string path;
  ~archive() {
    if (za) zip_discard(za);
  }
};

// entries[i] is the object for libzip's entry i, and index is the reverse map. file_new fills both
// in step; file_find relies on the first and file_open_entry on the second.
struct zip_file_state {
  std::shared_ptr<archive> za;
  void *collection = nullptr;
  std::vector<void *> entries;                      /* by index */
  std::unordered_map<void *, zip_uint64_t> index;   /* entry object to index */
};

// The stream's own share of the archive lets it go on reading after the zipFile object has ended.
struct entry_stream_state {
  std::shared_ptr<archive> za;
  zip_file_t *file = nullptr;
  std::string name;
  // Clearing the handle makes a second close harmless and is also how stream_read and stream_skip
  // tell that the stream is closed.
  void close() {
    if (file) zip_fclose(file);
    file = nullptr;
  }
  // The body runs before the members are destroyed, so the entry is closed while za still holds
  // the archive open.
  ~entry_stream_state() { close(); }
};

status_t state_fault(const char *what) {
  session::current().inserts().set_for(vek::status_zip_stream_state, {what});
  return vek::status_zip_stream_state;
}

status_t damaged(const std::string &path, const std::string &why) {
  return file_failure(vek::status_zip_damaged, {path, why});
}

/* The archive's file, a regular one, open for reading. */
status_t open_archive_file(const std::string &fileref, std::string *path, int *fd_out) {
  *fd_out = -1;
  session_files &files = current_files();
  const fileref_entry *e = files.find(fileref.c_str());
  if (e == nullptr) return fileref_not_assigned(fileref.c_str(), true);
  if (e->is_list()) return file_failure(status_list_read_only, {e->name, "read as an archive"});
  *path = e->path();
  std::string target;
  // The open uses the resolved target, while messages keep the path as the fileref gives it.
  status_t st = files.follow(e->path(), path_access::read, &target);
  if (vek::status_failed(st)) return st;
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the fstat below then
  // turns away whatever is not a regular file.
  int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return file_failure(status_file_error, {*path, "opened", std::strerror(errno)});
  struct stat sb;
  if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    ::close(fd);
    return file_failure(status_file_error, {*path, "opened", "it is not a regular file"});
  }
  // The flag was wanted only for the open, so it is taken off before the descriptor is handed on.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  *fd_out = fd;
  return vek::status_ok;
}

// Loops because pread may return fewer bytes than asked. End of file before count bytes is a
// failure, just as an error is; a count of 0 succeeds without reading. pread leaves the
// descriptor's own position where it was, so the directory check does not disturb libzip's later
// use of it.
bool read_exactly(int fd, uint64_t offset, void *buffer, size_t count) {
  auto p = static_cast<char *>(buffer);
  while (count > 0) {
    ssize_t n = ::pread(fd, p, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    count -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

// Gathers the facts from several sources, where later ones override earlier ones: libzip's stat
// first, then the UT field for the time, then the checked directory record for version and name. A
// field that no source supplies keeps its default from entry_facts.
entry_facts facts_of(zip_t *za, zip_uint64_t i, const central_summary &summary) {
  entry_facts f;
  zip_stat_t st;
  zip_stat_init(&st);
  // The valid bits tell which stat fields libzip filled in, so each is tested before it is copied.
  if (zip_stat_index(za, i, ZIP_FL_ENC_RAW, &st) == 0) {
    if (st.valid & ZIP_STAT_NAME) f.name = st.name;
    if (st.valid & ZIP_STAT_COMP_SIZE) f.packed_known = true, f.packed = st.comp_size;
    if (st.valid & ZIP_STAT_SIZE) f.size_known = true, f.size = st.size;
    if (st.valid & ZIP_STAT_CRC) f.crc = st.crc;
    if (st.valid & ZIP_STAT_COMP_METHOD) f.method = st.comp_method;
    if (st.valid & ZIP_STAT_MTIME) {
      f.modified = host_datetime_from_unix(static_cast<int64_t>(st.mtime));
      f.modified_known = true;
    }
    // Only the encrypted bit is set in flags here; the entry's other flag bits are not carried
    // over.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) f.flags |= flag_encrypted;
  }
  /* The Unix time of the UT field, as the sequential reader takes it. */
  zip_uint16_t ut_length = 0;
  const zip_uint8_t *ut = zip_file_extra_field_get_by_id(za, i, extra_time, 0, &ut_length, ZIP_FL_CENTRAL);
  // The field is a flag byte followed by four-byte times, and bit 0 says that the modification
  // time is there, hence the minimum of 5. Bytes 01 80 43 6D 38 give 0x386D4380 = 946684800, the
  // start of 2000 in UTC. The int32_t cast keeps times before 1970 negative.
  if (ut != nullptr && ut_length >= 5 && (ut[0] & 1)) {
    f.modified = host_datetime_from_unix(static_cast<int32_t>(get32(ut + 1)));
    f.modified_known = true;
  }
  zip_uint32_t length = 0;
  if (const char *comment = zip_file_get_comment(za, i, &length, ZIP_FL_ENC_RAW))
    f.comment.assign(comment, length);
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  // Unix hosts keep the file mode in the upper 16 bits: 0x81A40000 gives 0x81A4, which is octal
  // 100644. For other systems the mode stays 0, unknown.
  if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX)
    f.mode = attributes >> 16;
  // Records are matched to libzip's entries by position, so summary.records must be in directory
  // order.
  if (i < summary.records.size()) {
    /* The name as the directory holds it: libzip's ends at a NUL. */
    f.version = summary.records[i].version_needed;
    f.name = summary.records[i].name;
  }
  return f;
}

// The file is opened, checked and handed to libzip before the parent constructor runs, so a bad
// archive fails before any state is attached. After that the collection and entry objects are
// recorded in the state as they are made, which is where file_term finds them.
status_t file_new(void *context, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  // items[0] is the object's own item, so the search starts after it. The fileref is cut or
  // blank-padded to fileref_length; with no fileref item it is all blanks.
  host_arg_item *ref = vek::find_item(items + 1, static_cast<int32_t>(count - 1), vek::attr_fileref);
  std::string fileref(ref ? item_view(*ref).substr(0, fileref_length) : std::string_view());
  fileref.resize(fileref_length, ' ');
  std::string path;
  int fd = -1;
  status_t status = open_archive_file(fileref, &path, &fd);
  if (vek::status_failed(status)) return status;
  struct stat sb;
  ::fstat(fd, &sb);
  central_summary summary;
  std::string why;
  auto read_at = [fd](uint64_t offset, void *buffer, size_t n) { return read_exactly(fd, offset, buffer, n); };
  if (!check_central_directory(read_at, static_cast<uint64_t>(sb.st_size), &summary, &why)) {
    ::close(fd);
    return damaged(path, why);
  }
  int error = 0;
  // On success libzip takes over the descriptor, which must not be closed here any more; on
  // failure it still belongs to this function, and so the branch below closes it.
  zip_t *za = zip_fdopen(fd, ZIP_RDONLY, &error);
  if (za == nullptr) {
    ::close(fd);
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return damaged(path, text);
  }
  // From here the shared owner discards the handle on every return, so the error paths below need
  // no cleanup of their own for it.
  auto a = std::make_shared<archive>();
  a->za = za;
  a->path = path;

  status = vek::parent_construct(context, binding, count, items);
  if (vek::status_failed(status)) return status;
  void *object = items[0].value.ptr;
  auto state = std::make_shared<zip_file_state>();
  state->za = a;
  attach_state(object, binding, state);
  items[0].id = vek::attr_out;

  status = create_host_object(session::current(), "Collection", "AssociativeArray", {}, &state->collection);
  if (vek::status_failed(status)) return status;
  zip_int64_t n = zip_get_num_entries(za, 0);
  state->entries.reserve(static_cast<size_t>(n > 0 ? n : 0));
  for (zip_int64_t i = 0; i < n; ++i) {
    entry_facts f = facts_of(za, static_cast<zip_uint64_t>(i), summary);
    void *entry = nullptr;
    status = make_entry_object(f, &entry);
    if (vek::status_failed(status)) return status;
    // Recorded before the insert, so that file_term still ends this entry if the insert fails.
    state->entries.push_back(entry);
    state->index[entry] = static_cast<zip_uint64_t>(i);
    // Taken from the entry object and not from f, which goes away at the end of the pass. The
    // item's length is 16 bits wide, so the size is capped at 65,535.
    const std::string &name = entry_of(entry)->facts.name;
    host_arg_item pair[2] = {
        vek::item_text(0, name.data(), static_cast<uint16_t>(std::min<size_t>(name.size(), UINT16_MAX))),
        vek::item_object(0, entry)};
    status = vek::kernel_call_method(state->collection, nullptr, vek::method_insert, 2, pair);
    if (vek::status_failed(status)) return status;
  }
  return vek::status_ok;
}

zip_file_state *file_state(void *object, method_binding *binding) {
  return binding_state<zip_file_state>(object, binding);
}

// Ends the collection first and then the entry objects it refers to. Clearing the pointer makes
// file_entries answer that there is no such attribute, and clearing the index keeps stale entry
// pointers from being matched.
status_t file_term(void *object, method_binding *binding, int64_t id, int64_t count, host_arg_item *items) {
  if (zip_file_state *s = file_state(object, binding)) {
    if (s->collection) vek::object_term(s->collection);
    s->collection = nullptr;
    end_objects(s->entries);
    s->index.clear();
  }
  return state_object_term(object, binding, id, count, items);
}

status_t file_entries(void *object, method_binding *binding, int64_t, int64_t, host_arg_item *item) {
  zip_file_state *s = file_state(object, binding);
  if (s == nullptr || s->collection == nullptr) return vek::status_no_such_attribute;
  item->type = vek::item_type_object;
  item->value.ptr = s->collection;
  return vek::status_ok;
}

// A name that is not found is no error: the status is ok and the out item holds null. The out item
// is cleared first, so no earlier pointer is left in it.
status_t file_find(void *object, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  zip_file_state *s = file_state(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  host_arg_item *name = positional(items, count, vek::item_type_text);
  host_arg_item *out = positional(items, count, vek::item_type_object);
  if (name == nullptr || out == nullptr) return state_fault("a find takes the name and an object item");
  out->value.ptr = nullptr;
  std::string text(item_view(*name));
  // libzip takes a C string, so a name of "a", NUL, "b" would be looked up as "a" and could find
  // the wrong entry.
  if (text.find('\0') != std::string::npos) return vek::status_ok;
  // Compares with the raw bytes of the directory's names, without converting their encoding.
  zip_int64_t i = zip_name_locate(s->za->za, text.c_str(), ZIP_FL_ENC_RAW);
  if (i >= 0 && static_cast<size_t>(i) < s->entries.size()) out->value.ptr = s->entries[static_cast<size_t>(i)];
  return vek::status_ok;
}

// Turns the error that zip_fopen_index left on the archive into a status. The text is copied
// before zip_error_clear, since the string belongs to the error being cleared.
status_t open_failure(zip_file_state &s, const std::string &name) {
  zip_error_t *e = zip_get_error(s.za->za);
  int code = zip_error_code_zip(e);
  std::string text = zip_error_strerror(e);
  zip_error_clear(s.za->za);
  if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
    return file_failure(vek::status_zip_unsupported, {name, "an encrypted entry"});
  if (code == ZIP_ER_COMPNOTSUPP) return file_failure(vek::status_zip_unsupported, {name, "its compression method"});
  return damaged(s.za->path, name + ": " + text);
}

status_t file_open_entry(void *object, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  zip_file_state *s = file_state(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  // Both items are objects with id 0, so only their order tells them apart: the entry first, the
  // out item second.
  host_arg_item *entry = positional(items, count, vek::item_type_object, 0);
  host_arg_item *out = positional(items, count, vek::item_type_object, 1);
  if (entry == nullptr || out == nullptr) return state_fault("an open takes the entry and an object item");
  out->value.ptr = nullptr;
  // Looks the pointer up without following it, so null or an object from another archive ends in
  // the fault below, and entry_of is reached only for entries this archive made.
  auto it = s->index.find(entry->value.ptr);
  if (it == s->index.end()) return state_fault("the entry is not one of this archive");
  const std::string &name = entry_of(entry->value.ptr)->facts.name;
  zip_file_t *zf = zip_fopen_index(s->za->za, it->second, 0);
  if (zf == nullptr) return open_failure(*s, name);
  void *stream = nullptr;
  status_t status = create_host_object(session::current(), "utils", "zipentrystream", {}, &stream);
  if (vek::status_failed(status)) {
    // No stream state owns the libzip file yet, so it has to be closed here.
    zip_fclose(zf);
    return status;
  }
  // The binding at hand belongs to the zipFile method, so the stream's state is found through its
  // class instead.
  auto *es = instance_state<entry_stream_state>(stream, session::current().objects().find("UTILS", "ZIPENTRYSTREAM"));
  es->za = s->za;
  es->file = zf;
  es->name = name;
  out->value.ptr = stream;
  return vek::status_ok;
}

/* ---- the entry stream ----------------------------------------------- */

entry_stream_state *stream_state(void *object, method_binding *binding) {
  return binding_state<entry_stream_state>(object, binding);
}

// Read errors are kept on the open entry and not on the archive, hence a different source from
// open_failure's. The text is copied while the entry is still open.
status_t read_failure(entry_stream_state &s) {
  zip_error_t *e = zip_file_get_error(s.file);
  std::string text = zip_error_strerror(e);
  return damaged(s.za->path, s.name + ": " + text);
}

// The uint item carries the capacity in and the count out. A count smaller than the capacity is
// not an end in itself; only a read of 0 bytes gives the end-of-data status.
status_t stream_read(void *object, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  entry_stream_state *s = stream_state(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  host_arg_item *buffer = positional(items, count, vek::item_type_pointer);
  host_arg_item *capacity = positional(items, count, vek::item_type_uint);
  // A null buffer is accepted only with a capacity of 0, when nothing is written to it.
  if (buffer == nullptr || capacity == nullptr || (buffer->value.ptr == nullptr && capacity->value.u > 0))
    return state_fault("a read takes a buffer and its capacity");
  uint32_t want = capacity->value.u;
  // Zeroed before anything can fail, so a failed read reports no bytes.
  capacity->value.u = 0;
  if (s->file == nullptr) return state_fault("the entry stream is closed");
  // Returned early because a zip_fread of 0 bytes would look like the end of the data below.
  if (want == 0) return vek::status_ok;
  zip_int64_t n = zip_fread(s->file, buffer->value.ptr, want);
  if (n < 0) return read_failure(*s);
  capacity->value.u = static_cast<uint32_t>(n);
  return n == 0 ? status_end_of_data : vek::status_ok;
}

// Skips by reading and dropping the data, which also works for compressed entries. With a count of
// 100,000 the scratch buffer is 65,536 bytes; if reads come back full, the second asks for the
// remaining 34,464. The item returns the number skipped, and stays 0 if a read fails part way.
status_t stream_skip(void *object, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  entry_stream_state *s = stream_state(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  host_arg_item *n = positional(items, count, vek::item_type_uint);
  if (n == nullptr) return state_fault("a skip takes its count");
  uint64_t left = n->value.u, skipped = 0;
  n->value.u = 0;
  if (s->file == nullptr) return state_fault("the entry stream is closed");
  std::vector<char> scratch(static_cast<size_t>(std::min<uint64_t>(left, 1 << 16)));
  while (left > 0) {
    zip_int64_t got = zip_fread(s->file, scratch.data(), std::min<uint64_t>(left, scratch.size()));
    if (got < 0) return read_failure(*s);
    // Reaching the end early is still ok: the caller learns of it from a count smaller than the
    // one asked for.
    if (got == 0) break;
    skipped += static_cast<uint64_t>(got);
    left -= static_cast<uint64_t>(got);
  }
  n->value.u = static_cast<uint32_t>(skipped);
  return vek::status_ok;
}

// Closes the entry but leaves the state on the object, so a later read or skip gets the "closed"
// fault and a second close is ok.
status_t stream_close(void *object, method_binding *binding, int64_t, int64_t, host_arg_item *) {
  entry_stream_state *s = stream_state(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  s->close();
  return vek::status_ok;
}

}  // namespace

// zipFile installs its own constructor, because file_new attaches the state only once the archive
// has been checked. The stream uses define_state_class, and file_open_entry fills in the state it
// finds after creating the object. The name ZIPENTRYSTREAM must stay the same in both places.
void define_zip_file(session &s) {
  object_system &objects = s.objects();
  host_class *c = objects.define("UTILS", "ZIPFILE", "BASE.OBJECT", host_state_instance_size, 0, nullptr);
  objects.install(c, vek::method_new, file_new, vek::install_kind_constructor);
  objects.install(c, vek::method_term, file_term, vek::install_kind_method);
  objects.install(c, vek::attr_zip_entries, file_entries, vek::install_kind_getter);
  objects.install(c, vek::method_zip_find_entry, file_find, vek::install_kind_method);
  objects.install(c, vek::method_zip_open_entry, file_open_entry, vek::install_kind_method);
  host_class *st = define_state_class<entry_stream_state>(objects, "UTILS", "ZIPENTRYSTREAM");
  objects.install(st, vek::method_read, stream_read, vek::install_kind_method);
  objects.install(st, vek::method_skip, stream_skip, vek::install_kind_method);
  objects.install(st, vek::method_close, stream_close, vek::install_kind_method);
}

}  // namespace hk::zip
