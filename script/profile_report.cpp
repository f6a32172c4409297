/*
 * The profile report, written when a profiled script object ends: one
 * fixed 64-byte record per line that ran, without line ends.
 *
 *   bytes  0-31  source name without its leading "@", cut, blank-padded
 *   bytes 32-41  line number            "%10d"
 *   bytes 42-51  executions             "%10d"
 *   bytes 52-63  time in microseconds   "%12.0f"
 *
 * The file is the one of the fileref LUAPROFL when it is assigned; else
 * the first of luaprofl.txt, luaprofl-1.txt, luaprofl-2.txt, ... that does
 * not exist, assigned to LUAPROFL for the report only.  The records are
 * freed whether or not the file could be written.
 */
#include <algorithm>
#include <cstring>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "host/services.h"
#include "script/host_file.h"
#include "script/host_pool.h"
#include "script/profiler.h"
#include "script/script_codes.h"

namespace vek {

namespace {

constexpr char disk_engine[] = "DISK    ";
constexpr char first_free_name[] = "luaprofl.txt";
constexpr char numbered_name[] = "luaprofl-%d.txt";
constexpr int32_t free_name_capacity = 24;
/* A path named in the message is cut to this length. */
constexpr int32_t message_path_limit = 24;

constexpr int32_t record_length = 64;
constexpr int32_t name_field_length = 32;
constexpr int32_t count_field_length = 32;
constexpr char count_fields[] = "%10d%10lld%12.0f";

constexpr uint32_t report_open_mode = 4114;
constexpr uint32_t report_record_format = 1;

/* The report fileref, 8 blank-padded bytes (the assign writes it back). */
struct fileref_name {
  char text[9] = "LUAPROFL";
};

/* The file the report goes to. */
struct report_file {
  void *env = nullptr;
  void *handle = nullptr;
  bool writing = false;           /* no record has failed to be written */
  bool assigned_here = false;
  char path[free_name_capacity + 1] = {};
  int32_t path_length = 0;
};

void set_path(report_file &file, const char *path, int32_t length) {
  file.path_length = std::clamp(length, 0, message_path_limit);
  if (path) std::memcpy(file.path, path, static_cast<size_t>(file.path_length));
}

/* LUAPROFL as the user assigned it. */
void use_assigned_fileref(report_file &file) {
  fileref_name fileref;
  file_info_record info{};
  status_t status = host_file_info(file.env, nullptr, fileref.text, info_path, &info);
  if (status_failed(status) || info.path == nullptr)
    set_path(file, fileref.text, static_cast<int32_t>(std::strlen(fileref.text)));
  else
    set_path(file, info.path, info.path_length);
}

/* Assigns LUAPROFL to the first report name that no file has yet. */
status_t assign_free_name(report_file &file) {
  char temporary[9] = "        ";
  char name[free_name_capacity] = {};
  int32_t length = static_cast<int32_t>(sizeof first_free_name - 1);
  std::memcpy(name, first_free_name, sizeof first_free_name);
  status_t status = host_fileref_assign(file.env, temporary, name, length, disk_engine);
  if (status_failed(status)) return status;
  for (int32_t n = 1;; ++n) {
    status = host_fileref_exists(file.env, temporary);
    if (status_plain_condition(status) == condition_member_not_found) break;
    host_fileref_deassign(file.env, temporary);
    if (status != status_ok) return status;
    length = host_format_to_buffer(file.env, name, free_name_capacity, numbered_name, n);
    length = std::clamp(length, 0, free_name_capacity - 1);
    status = host_fileref_assign(file.env, temporary, name, length, disk_engine);
    if (status_failed(status)) return status;
  }
  host_fileref_deassign(file.env, temporary);

  fileref_name fileref;
  status = host_fileref_assign(file.env, fileref.text, name, length, disk_engine);
  if (status_failed(status)) return status;
  file.assigned_here = true;
  set_path(file, name, length);
  return status_ok;
}

/* Chooses and opens the report file; any failure is issued. */
void open_report(report_file &file) {
  fileref_name fileref;
  status_t status = host_fileref_is_assigned(file.env, fileref.text);
  if (status_plain_condition(status) != condition_not_assigned) {
    use_assigned_fileref(file);
  } else {
    status = assign_free_name(file);
    if (status != status_ok) {
      host_report_rc(nullptr, status);
      return;
    }
  }
  file_open_descriptor parameters{};
  parameters.mode = report_open_mode;
  parameters.record_format = report_record_format;
  parameters.record_length = record_length;
  status = host_file_open(&file.handle, file.env, fileref.text, &parameters);
  if (status_failed(status)) {
    file.handle = nullptr;
    host_report_rc(nullptr, status);
    return;
  }
  file.writing = true;
}

/* Writes the records of one source while the file takes them. */
void write_source(report_file &file, const char *name, int32_t length,
                  const profile_source_record &record) {
  if (name == nullptr) length = 0;
  if (length > 0 && name[0] == '@') {
    ++name;
    --length;
  }
  char line_record[record_length];
  std::memset(line_record, ' ', sizeof line_record);
  std::memcpy(line_record, name, static_cast<size_t>(std::clamp(length, 0, name_field_length)));

  const int32_t highest = std::min(record.highest_line, record.capacity - 1);
  for (int32_t line = 0; line <= highest && file.writing; ++line) {
    const profile_entry &entry = record.entries[line];
    if (entry.executions < 1) continue;
    /* The three fields fill their 32 bytes exactly: they are formatted
     * with room for the terminating NUL and copied without it. */
    char fields[record_length] = {};
    int32_t n = host_format_to_buffer(file.env, fields, sizeof fields, count_fields,
                                      static_cast<int32_t>(entry.line),
                                      static_cast<long long>(entry.executions),
                                      entry.seconds * 1e6);
    n = std::clamp(n, 0, count_field_length);
    std::memset(line_record + name_field_length, ' ', count_field_length);
    std::memcpy(line_record + name_field_length, fields, static_cast<size_t>(n));
    status_t status = host_file_write(file.handle, line_record, record_length, 0);
    if (status_failed(status)) {
      /* The rest is lost; the file is still closed with its message. */
      host_report_rc(nullptr, status);
      file.writing = false;
    }
  }
}

/* Frees a source's entry array and record. */
void free_source(void *pool, profile_source_record *record) {
  if (record->entries)
    pool_free(pool, record->entries,
              static_cast<int64_t>(record->capacity) * static_cast<int64_t>(sizeof(profile_entry)),
              0);
  pool_free(pool, record, sizeof(profile_source_record), 0);
}

status_t iterator_at_end(void *iterator, bool *end) {
  host_arg_item item = item_int(attr_iter_at_end, 0);
  status_t status = object_call_fixed(iterator, method_get_attributes, 1, &item);
  *end = item.value.i != 0;
  return status;
}

/* Writes and frees every source of the table, in its order. */
status_t report_sources(report_file &file, void *pool, void *iterator) {
  bool end = false;
  status_t status = iterator_at_end(iterator, &end);
  while (!status_failed(status) && !end) {
    host_arg_item entry[2] = {item_text(attr_iter_name, nullptr, 0),
                              item_u64_ref(attr_iter_value, nullptr)};
    status = object_call_fixed(iterator, method_get_attributes, 2, entry);
    if (status_failed(status)) return status;
    auto record = static_cast<profile_source_record *>(entry[1].value.ptr);
    if (record) {
      write_source(file, item_text_pointer(entry[0]), item_text_length(entry[0]), *record);
      free_source(pool, record);
    }
    status = kernel_call_method(iterator, nullptr, method_advance, 0, nullptr);
    if (status_failed(status)) return status;
    status = iterator_at_end(iterator, &end);
  }
  return status;
}

}  // namespace

void write_profile_report(void *object, script_object *so) {
  void *table = so->profile_table;
  so->profile_table = nullptr;
  so->current_profile_entry = nullptr;
  so->profiling_on = 0;
  if (table == nullptr) return;

  report_file file;
  file.env = object_pool_environment(object);
  open_report(file);

  host_arg_item made = item_object(0, nullptr);
  status_t status = kernel_call_method(table, nullptr, method_iterate, 1, &made);
  if (status_failed(status)) {
    host_report_rc(nullptr, status);
  } else if (void *iterator = made.value.ptr) {
    status = report_sources(file, object_pool(object), iterator);
    if (status_failed(status)) host_report_rc(nullptr, status);
    object_term(iterator);
  }

  if (file.handle) {
    const char *name = so->script_name.text ? so->script_name.text : "";
    const int64_t name_length = so->script_name.text ? so->script_name.length : 0;
    host_log_catalogue_message(file.env, module_message_catalogue, message_profile_written, 2,
                               name_length, name,
                               static_cast<int64_t>(file.path_length), file.path);
    status = host_file_close(file.handle);
    if (status_failed(status)) host_report_rc(nullptr, status);
  }
  if (file.assigned_here) {
    fileref_name fileref;
    host_fileref_deassign(file.env, fileref.text);
  }
  object_term(table);
}

}  // namespace vek
