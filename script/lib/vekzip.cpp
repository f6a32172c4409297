/*
 * The library vekzip: a writer over the host's zip output sequence, with
 * entries started for script data (open, write) or made from a file (add).
 */
#include "script/lib/vekzip.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "frame/dispatch.h"
#include "frame/globals.h"
#include "host/ids.h"
#include "host/services.h"
#include "host/zip.h"
#include "lauxlib.h"
#include "script/host_file.h"
#include "script/lib/method_metatable.h"
#include "script/lib/zip_archive.h"
#include "script/script_messages.h"

namespace vek::zipl {

namespace {

constexpr char engine_disk[] = "DISK    ";
constexpr int32_t output_record_length = 32768;
constexpr uint32_t mode_input = 4241;
constexpr uint32_t format_binary = 2;

struct entry_options {
  std::string comment;
  bool has_comment = false;
  uint64_t packed = 0, size = 0;
  uint32_t crc = 0;
  bool has_modified = false;
  double modified = 0;
  uint16_t method = 8;
};

/* Compares a text with a word after blank padding, bytes exactly. */
bool same_word(const char *text, size_t length, const char *word) {
  size_t n = std::strlen(word);
  if (length < n || std::memcmp(text, word, n) != 0) return false;
  for (size_t i = n; i < length; ++i)
    if (text[i] != ' ') return false;
  return true;
}

/* A whole number of 0 to limit, or 0 when the field is not a number. */
uint64_t whole_option(lua_State *L, int table, const char *field, double limit) {
  lua_getfield(L, table, field);
  uint64_t value = 0;
  if (lua_type(L, -1) == LUA_TNUMBER) {
    lua_Number n = lua_tonumber(L, -1);
    if (!(n >= 0) || n != std::floor(n) || n >= limit) {
      char bound[32];
      std::snprintf(bound, sizeof bound, "%.0f", limit);
      luaL_error(L, "the option %s must be a whole number from 0 below %s, got %s", field, bound,
                 lua_tostring(L, -1));
    }
    value = static_cast<uint64_t>(n);
  }
  lua_pop(L, 1);
  return value;
}

/* A string field (a number as its text); false when absent or another type. */
bool text_option(lua_State *L, int table, const char *field, std::string *out) {
  lua_getfield(L, table, field);
  bool given = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER;
  if (given) {
    size_t length = 0;
    const char *text = lua_tolstring(L, -1, &length);
    out->assign(text, length);
  }
  lua_pop(L, 1);
  return given;
}

void read_modified(lua_State *L, const std::string &text, entry_options *o) {
  void *env = session_default_environment();
  void *handle = nullptr;
  status_t s = host_format_create(env, "ANYDTDTM", 8, 'I', nullptr, &handle);
  if (status_failed(s)) {
    host_report_rc(nullptr, s);
    return;
  }
  double value = 0;
  s = host_informat_apply(text.data(), static_cast<int32_t>(text.size() > INT32_MAX ? INT32_MAX : text.size()), 0,
                          handle, &value);
  host_format_free(env, handle);
  if (s != 0) host_report_rc(nullptr, s);
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if (status_failed(s) || (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull) return;
  o->modified = value;
  o->has_modified = true;
  (void)L;
}

entry_options read_options(lua_State *L, int index) {
  entry_options o;
  if (lua_isnoneornil(L, index)) return o;
  luaL_checktype(L, index, LUA_TTABLE);
  o.has_comment = text_option(L, index, "comment", &o.comment) && !o.comment.empty();
  o.packed = whole_option(L, index, "packed", 18446744073709551616.0);
  o.size = whole_option(L, index, "size", 18446744073709551616.0);
  o.crc = static_cast<uint32_t>(whole_option(L, index, "crc", 4294967296.0));
  std::string text;
  if (text_option(L, index, "version", &text) && !same_word(text.data(), text.size(), "zip64") &&
      !same_word(text.data(), text.size(), "deflate"))
    luaL_error(L, "unknown zip file format: %s", text.c_str());
  if (text_option(L, index, "modified", &text)) read_modified(L, text, &o);
  if (text_option(L, index, "method", &text)) {
    if (same_word(text.data(), text.size(), "stored")) o.method = 0;
    else if (same_word(text.data(), text.size(), "deflated")) o.method = 8;
    else luaL_error(L, "unknown compression method: %s", text.c_str());
  }
  return o;
}

/* A name or comment that an item cannot carry. */
status_t too_long(const char *name, size_t length, const char *why) {
  size_t shown = length > 80 ? 80 : length;
  host_set_message_inserts(2, name, static_cast<int64_t>(shown), why, static_cast<int64_t>(std::strlen(why)));
  return status_zip_bad_name;
}

/* zip_make_entry, then 5857: the started entry, or null with the status. */
status_t start_entry(lua_State *L, zip_archive_record *a, const char *name, size_t length,
                     const entry_options &o, void **entry) {
  *entry = nullptr;
  if (length > UINT16_MAX) return too_long(name, length, "the name is longer than 65,535 bytes");
  if (o.comment.size() > UINT16_MAX) return too_long(name, length, "the comment is longer than 65,535 bytes");
  void *pool = nullptr, *manager = nullptr;
  bridge_of(L, &pool, &manager);
  status_t s = create_object(manager, "utils", "zipentry", {item_text(0, name, static_cast<uint16_t>(length))},
                             a->environment, entry);
  if (status_failed(s)) return s;
  auto set = [&](host_arg_item item) {
    if (!status_failed(s)) s = object_call_fixed(*entry, method_set_attributes, 1, &item);
  };
  if (o.has_comment) set(item_text(attr_zip_comment, o.comment.data(), static_cast<uint16_t>(o.comment.size())));
  host_arg_item word = item_of(attr_zip_packed, item_type_u64_ref);
  if (o.packed) {
    word.value.u64 = o.packed;
    set(word);
  }
  if (o.size) {
    word.id = attr_size;
    word.value.u64 = o.size;
    set(word);
  }
  if (o.crc) {
    host_arg_item crc = item_of(attr_zip_crc, item_type_uint);
    crc.value.u = o.crc;
    set(crc);
  }
  host_arg_item method = item_of(attr_zip_method, item_type_ushort);
  method.value.us = o.method;
  set(method);
  if (o.has_modified) set(item_double(attr_modified, o.modified));
  if (!status_failed(s)) {
    host_arg_item put = item_object(0, *entry);
    s = kernel_call_method(a->top, nullptr, method_zip_put_entry, 1, &put);
  }
  if (status_failed(s)) {
    object_term(*entry);
    *entry = nullptr;
    return s;
  }
  a->current = *entry;
  return s;
}

zip_archive_record *check_writer(lua_State *L) { return check_open(L, 1, archive_kind::writer); }

int zip_open(lua_State *L) {
  void *env = state_environment(L);
  void *pool = nullptr, *manager = nullptr;
  bridge_of(L, &pool, &manager);
  size_t length = 0;
  const char *path = luaL_checklstring(L, 1, &length);
  char fileref[fileref_size];
  bool generated = false;
  status_t s = path_fileref(env, path, length, fileref, &generated);
  if (status_failed(s)) return push_failure(L, s);
  file_info_record info{};
  s = host_file_info(env, nullptr, fileref, info_path, &info);
  if (status_failed(s)) {
    push_failure(L, s);
    if (generated) host_fileref_deassign(env, fileref);
    return 2;
  }
  zip_archive_record *a = push_archive(L, writer_meta, env, pool, fileref, generated, info.path ? info.path : "",
                                       info.path && info.path_length > 0 ? static_cast<size_t>(info.path_length) : 0);
  s = create_object(manager, "qel", "stream_flatfile", {item_text(attr_fileref, a->fileref, fileref_size)}, env,
                    &a->bottom);
  if (status_failed(s)) return push_failure(L, s);
  host_arg_item open[3] = {item_of(0, item_type_char), item_boolean(attr_positioned, true),
                           item_int(attr_record_length, output_record_length)};
  open[0].value.bytes[0] = 'O';
  s = kernel_call_method(a->bottom, nullptr, method_open, 3, open);
  if (status_failed(s)) {
    host_arg_item again[2] = {open[0], open[2]};
    s = kernel_call_method(a->bottom, nullptr, method_open, 2, again);
  }
  if (status_failed(s)) return push_failure(L, s);
  s = create_object(manager, "utils", "byteoutputstream", {item_object(0, a->bottom)}, env, &a->middle);
  if (status_failed(s)) return push_failure(L, s);
  s = create_object(manager, "utils", "zipoutputsequence", {item_object(0, a->middle)}, env, &a->top);
  if (status_failed(s)) return push_failure(L, s);
  return 1;
}

int writer_open(lua_State *L) {
  zip_archive_record *a = check_writer(L);
  size_t length = 0;
  const char *name = luaL_checklstring(L, 2, &length);
  entry_options o = read_options(L, 3);
  void *entry = nullptr;
  status_t s = start_entry(L, a, name, length, o, &entry);
  if (status_failed(s)) return push_failure(L, s);
  a->entry_open = 1;
  push_entry(L, entry_meta, 1, entry, name, length);
  return 1;
}

int writer_write(lua_State *L) {
  zip_archive_record *a = check_writer(L);
  size_t length = 0;
  const char *data = luaL_checklstring(L, 2, &length);
  if (a->entry_open == 0) return push_failure(L, status_zip_no_entry);
  while (true) {
    uint32_t piece = length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(length);
    host_arg_item items[2] = {item_pointer(0, const_cast<char *>(data)), item_of(0, item_type_uint)};
    items[1].value.u = piece;
    status_t s = kernel_call_method(a->top, nullptr, method_write, 2, items);
    if (status_failed(s)) return push_failure(L, s);
    data += piece;
    length -= piece;
    if (length == 0) break;
  }
  lua_pushboolean(L, 1);
  return 1;
}

int writer_add(lua_State *L) {
  zip_archive_record *a = check_writer(L);
  size_t path_length = 0, name_length = 0;
  const char *path = luaL_checklstring(L, 2, &path_length);
  const char *name = luaL_checklstring(L, 3, &name_length);
  entry_options o = read_options(L, 4);
  void *env = a->environment;
  /* The file is opened first: a file that cannot be read adds nothing. */
  char fileref[fileref_size + 1] = "        ";
  status_t s = host_fileref_assign(env, fileref, path, static_cast<int32_t>(path_length > INT32_MAX ? INT32_MAX : path_length),
                                   engine_disk);
  if (status_failed(s)) return push_failure(L, s);
  file_open_descriptor d{};
  d.mode = mode_input;
  d.record_format = format_binary;
  d.record_length = 0;
  void *handle = nullptr;
  s = host_file_open(&handle, env, fileref, &d);
  if (status_failed(s)) {
    push_failure(L, s);
    host_fileref_deassign(env, fileref);
    return 2;
  }
  void *entry = nullptr;
  status_t failure = start_entry(L, a, name, name_length, o, &entry);
  if (!status_failed(failure)) {
    for (;;) {
      const char *record = nullptr;
      int32_t got = d.record_length;
      s = host_file_read(handle, &record, &got, nullptr);
      if (s != status_ok) {
        if (status_failed(s)) failure = s;
        break;
      }
      host_arg_item items[2] = {item_pointer(0, const_cast<char *>(record)), item_of(0, item_type_uint)};
      items[1].value.u = static_cast<uint32_t>(got);
      s = kernel_call_method(a->top, nullptr, method_write, 2, items);
      if (status_failed(s)) {
        failure = s;
        break;
      }
    }
  }
  /* The message of the first failure is taken before the cleanup. */
  int results = 0;
  if (status_failed(failure)) results = push_failure(L, failure);
  host_file_close(handle);
  host_fileref_deassign(env, fileref);
  if (entry != nullptr) {
    s = kernel_call_method(a->top, nullptr, method_zip_close_entry, 0, nullptr);
    a->current = nullptr;
    if (results == 0 && status_failed(s)) results = push_failure(L, s);
  }
  if (results) return results;
  lua_pushboolean(L, 1);
  return 1;
}

const luaL_Reg writer_methods[] = {
    {"__gc", archive_gc}, {"__tostring", archive_tostring}, {"open", writer_open},
    {"write", writer_write}, {"add", writer_add}, {"close", archive_close},
    {nullptr, nullptr},
};

const luaL_Reg functions[] = {{"open", zip_open}, {nullptr, nullptr}};

}  // namespace

}  // namespace vek::zipl

namespace vek {

int luaopen_vekzip(lua_State *L) {
  using namespace zipl;
  register_method_metatable(L, writer_meta, writer_methods);
  register_entry_meta(L);
  luaL_register(L, "vekzip", functions);
  return 1;
}

}  // namespace vek
