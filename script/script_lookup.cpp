/*
 * Script lookup: directory members and stored items, their chunk readers
 * and chunk names, and the searcher that require uses.
 */
#include "script/script_lookup.h"

#include <cstring>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "frame/kernel_text.h"
#include "host/ids.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/host_file.h"
#include "script/host_object_check.h"
#include "script/host_pool.h"
#include "script/script_codes.h"
#include "script/script_keys.h"
#include "script/script_messages.h"
#include "script/script_object.h"
#include "script/script_protect.h"
#include "script/script_text.h"

namespace vek {

namespace {

constexpr char member_type_lua[] = "lua        ";   /* 11 characters, as stored */
constexpr uint32_t member_open_mode = 145;
constexpr uint32_t member_record_format = 2;
constexpr size_t member_block_word = 24;             /* byte offset of the block-mode word */

constexpr char tagsets_prefix[] = "tagsets";
constexpr int32_t tagsets_name_capacity = 90;

constexpr char unknown_path[] = "(unknown)";

/* --- chunk names ---------------------------------------------------------- */

/* "@", the name and ".lua" into the object's chunk-name buffer. */
const char *chunk_name(void *object, script_object *so, const char *name, int32_t length) {
  // The name "report" gives "@report.lua". The leading "@" tells Lua that the rest is a file name,
  // so its messages read "report.lua:3: ..." and do not quote the source.
  const char *pieces[3] = {"@", name, ".lua"};
  const int32_t lengths[3] = {1, length, 4};
  if (!stored_text_set(object_pool(object), so->chunk_name, 1, pieces, lengths, 3))
    return nullptr;
  // The text belongs to the object's one chunk-name buffer, so it holds only until the next call
  // for the same object.
  return so->chunk_name.text;
}

/* --- readers --------------------------------------------------------------- */

const char *member_reader(lua_State *, void *data, size_t *size) {
  // lua_load hands back the script object as data. The caller must have set open_member and
  // reader_block_length before the load starts.
  auto so = static_cast<script_object *>(data);
  const char *record = nullptr;
  int32_t length = static_cast<int32_t>(so->reader_block_length);
  uint8_t carriage_control = 0;
  *size = 0;
  // length goes in holding the block length and is read again afterwards as the size of what was
  // read.
  status_t status = host_file_read(so->open_member, &record, &length, &carriage_control);
  // Lua takes a null return as the end of the chunk. A status that is not ok but has not failed
  // ends it quietly; a failed one is logged first, as lua_load has no way to pass it on.
  if (status != status_ok) {
    if (status_failed(status)) host_report_rc(nullptr, status);
    return nullptr;
  }
  if (record == nullptr || length <= 0) return nullptr;
  *size = static_cast<size_t>(length);
  return record;
}

const char *item_reader(lua_State *, void *data, size_t *size) {
  auto so = static_cast<script_object *>(data);
  host_arg_item items[2] = {item_pointer(attr_item_block, nullptr),
                            item_int(attr_item_block_length, 0)};
  *size = 0;
  // The two items carry the results: after the call, items[0] holds the block's address and
  // items[1] its length. Both start as null and 0, so a call that fills in neither ends the chunk
  // below.
  status_t status = kernel_call_method(so->open_item, nullptr, method_read, 2, items);
  // Tested before the general failure check so that the normal end of an item is not reported as
  // an error.
  if (status_condition(status) == condition_item_end) return nullptr;
  if (status_failed(status)) {
    host_report_rc(nullptr, status);
    return nullptr;
  }
  auto block = static_cast<const char *>(items[0].value.ptr);
  int32_t length = items[1].value.i;
  if (block == nullptr || length <= 0) return nullptr;
  *size = static_cast<size_t>(length);
  return block;
}

/* --- directory members ----------------------------------------------------- */

void close_member(script_object *so) {
  // Does nothing when no member is open, and clears the pointer so that a second call cannot close
  // the same member twice.
  if (so->open_member) host_member_close(so->open_member);
  so->open_member = nullptr;
}

/* A syntax error of a member: the stored script name, the member's path
 * and the message become the inserts of the status. */
status_t member_syntax_error(lua_State *L, script_object *so, void *env) {
  // Expects Lua's error message on top of the stack and the member still open, because the path is
  // asked of the open file. The message is popped and the member closed here, so the caller has
  // nothing left to release.
  size_t message_length = 0;
  const char *message = lua_tolstring(L, -1, &message_length);
  if (message == nullptr) message = "";
  file_info_record info{};
  const char *path = unknown_path;
  int32_t path_length = sizeof unknown_path - 1;
  // A path that cannot be had is no reason to lose the syntax error: the insert then reads
  // "(unknown)".
  if (!status_failed(host_file_info(env, so->open_member, nullptr, info_path, &info)) &&
      info.path != nullptr && info.path_length >= 0) {
    path = info.path;
    path_length = info.path_length;
  }
  const char *name = so->script_name.text ? so->script_name.text : "";
  // message points into the Lua string on the stack, so the inserts are set before the pop that
  // lets Lua collect it.
  status_t inserts =
      host_set_message_inserts(3, name, static_cast<int32_t>(so->script_name.length), path,
                               path_length, message, static_cast<int32_t>(message_length));
  lua_pop(L, 1);
  close_member(so);
  return status_failed(inserts) ? inserts : status_member_syntax_error;
}

/* --- stored items ------------------------------------------------------------ */

/* The item store the object uses, or a new one (created set). */
status_t item_store(void *object, method_binding *binding, const char *name, int32_t length,
                    void *env, void **store, bool *created) {
  *created = false;
  *store = host_item_store_get(object, binding, name, length);
  // A store that the object already uses is not the caller's to end, so created stays false. It
  // becomes true only for a store made below, which the caller must end with object_term.
  if (*store) return status_ok;
  host_arg_item items[4] = {item_text(attr_family, "qel"), item_text(attr_class, "strings"),
                            item_object(attr_out, nullptr), item_pointer(attr_environment, env)};
  status_t status =
      kernel_call_method(class_manager_short(object), nullptr, method_create_object, 4, items);
  if (status_failed(status)) return status;
  *store = items[2].value.ptr;
  *created = *store != nullptr;
  return status_ok;
}

/* The name an item was found under: the asked one, or "tagsets." and it. */
struct item_name {
  // May point into joined of the same record. A copy of the record would still point at the
  // original's buffer, so it is passed by pointer.
  const char *text;
  int32_t length;
  bool prefixed;
  char joined[tagsets_name_capacity];
};

/* Finds the item under the name, then under "tagsets." and the name. */
status_t find_item(script_object *so, void *env, void *store, const char *name, int32_t length,
                   void **item, item_name *found_as) {
  found_as->text = name;
  found_as->length = length;
  found_as->prefixed = false;
  // An ok status with a null item means that nothing has this name, and only then is the prefixed
  // name tried. A failure ends the search at once.
  status_t status = host_item_store_find(so->server, env, store, name, length, item);
  if (status_failed(status) || *item) return status;
  /* A name too long to stand beside the prefix is not cut to fit: the cut
   * text would name some other item. */
  constexpr int32_t prefix_length = sizeof tagsets_prefix - 1;
  // The limit is 90 - 7 - 1 = 82 bytes. A name of 82 fills the buffer exactly with the prefix and
  // the dot; one of 83 counts as not found.
  if (length > tagsets_name_capacity - prefix_length - 1) return status_ok;
  int32_t joined_length = kernel_join(found_as->joined, tagsets_name_capacity, '.', 2,
                                      tagsets_prefix, prefix_length, name, length);
  status = host_item_store_find(so->server, env, store, found_as->joined, joined_length, item);
  if (*item) {
    // The search used the dot, but the chunk name shows a path: "tagsets.report" is found and
    // becomes "tagsets/report", which chunk_name turns into "@tagsets/report.lua".
    found_as->joined[prefix_length] = '/';
    found_as->text = found_as->joined;
    found_as->length = joined_length;
    found_as->prefixed = true;
  }
  return status;
}

}  // namespace

// Goes by length and needs no closing NUL. Single dots pass, so "a.b" and "a." are accepted, while
// "a..b" is refused at its first dot.
bool script_name_acceptable(const char *name, int64_t length) {
  if (name == nullptr || length <= 0) return false;
  for (int64_t i = 0; i < length; ++i) {
    char c = name[i];
    if (c == '\0' || c == '/' || c == '\\') return false;
    if (c == '.' && i + 1 < length && name[i + 1] == '.') return false;
  }
  return true;
}

// Most failures here are logged and returned as status_ok with found false, so that find_script
// goes on to the item store. The exception is a member that exists but does not compile: its
// status is returned and ends the search.
status_t find_script_in_directory(void *object, method_binding *binding, const char *name,
                                  int32_t length, bool *found) {
  script_object *so = script_of(object, binding);
  lua_State *L = so->state;
  void *env = object_pool_environment(object);
  *found = false;
  so->open_member = nullptr;
  // The directory is null when the constructor could not open it, and scripts then come from the
  // item store alone.
  if (so->script_directory == nullptr) return status_ok;
  if (!script_name_acceptable(name, length)) return status_ok;

  file_open_descriptor parameters{};
  parameters.mode = member_open_mode;
  parameters.record_format = member_record_format;
  parameters.record_length = 0;
  const uint32_t block_mode = 1;
  // The block-mode word is written by its byte offset in the descriptor; memcpy does that without
  // an aliased or misaligned store.
  std::memcpy(reinterpret_cast<char *>(&parameters) + member_block_word, &block_mode,
              sizeof block_mode);
  status_t status = host_member_open(&so->open_member, so->script_directory, name, length,
                                     member_type_lua, &parameters);
  if (status_failed(status)) {
    // A missing member is an ordinary outcome of a search and is not logged; other open failures
    // are.
    if (status_condition(status) != condition_member_absent) host_report_rc(env, status);
    so->open_member = nullptr;
    return status_ok;
  }
  if (so->open_member == nullptr) return status_ok;

  file_info_record info{};
  status = host_file_info(env, so->open_member, nullptr, info_data_length, &info);
  if (status_failed(status)) {
    host_report_rc(env, status);
    close_member(so);
    return status_ok;
  }
  // Must be set before lua_load, since member_reader passes it to the host as the length of each
  // read.
  so->reader_block_length = static_cast<uint32_t>(info.data_length);

  const char *chunk = chunk_name(object, so, name, length);
  if (chunk == nullptr) {
    host_report_rc(env, status_out_of_memory);
    close_member(so);
    return status_ok;
  }
  // lua_load pushes one value, either the chunk or an error message. The saved top lets the
  // failure path drop the message without touching what the caller had on the stack.
  int top = lua_gettop(L);
  int loaded = lua_load(L, member_reader, so, chunk);
  if (loaded == 0) {
    close_member(so);
    *found = true;
    return status_ok;
  }
  if (loaded == LUA_ERRSYNTAX) return member_syntax_error(L, so, env);
  host_report_rc(env, loaded == LUA_ERRMEM ? status_out_of_memory : script_lua_status(loaded));
  lua_settop(L, top);
  close_member(so);
  return status_ok;
}

status_t find_script_in_item_store(void *object, method_binding *binding, const char *name,
                                   int32_t length, bool *found) {
  script_object *so = script_of(object, binding);
  lua_State *L = so->state;
  void *env = object_pool_environment(object);
  *found = false;
  // open_item is set only while lua_load runs, for item_reader to use, and is null again on
  // return.
  so->open_item = nullptr;
  if (!script_name_acceptable(name, length)) return status_ok;

  void *store = nullptr;
  bool created = false;
  // Unlike the directory search, this one returns its failures to the caller, since no further
  // place is searched after it.
  status_t status = item_store(object, binding, name, length, env, &store, &created);
  if (status_failed(status)) return status;

  item_name found_as{};
  void *item = nullptr;
  // A store can be null with an ok status; that counts as not found.
  status = store ? find_item(so, env, store, name, length, &item, &found_as) : status_ok;

  if (!status_failed(status) && item) {
    so->open_item = item;
    status = kernel_call_method(item, nullptr, method_open, 0, nullptr);
    if (!status_failed(status)) {
      *found = true;
      // The chunk is named after the name that matched, so a script found under the prefix shows
      // "tagsets/" in its error messages. Should the buffer not be had, chunk is null and Lua
      // names the chunk "?".
      const char *chunk = chunk_name(object, so, found_as.text, found_as.length);
      int top = lua_gettop(L);
      int loaded = lua_load(L, item_reader, so, chunk);
      if (loaded == 0) {
        status = status_ok;
      } else if (loaded == LUA_ERRSYNTAX) {
        size_t message_length = 0;
        const char *message = lua_tolstring(L, -1, &message_length);
        if (message == nullptr) message = "";
        const char *short_name = so->script_name.text ? so->script_name.text : "";
        // Only two inserts here, the stored script name and the message, as an item has no path to
        // give. They are set before lua_settop drops the message they are read from.
        status_t inserts = host_set_message_inserts(
            2, short_name, static_cast<int32_t>(so->script_name.length), message,
            static_cast<int32_t>(message_length));
        status = status_failed(inserts) ? inserts : status_item_syntax_error;
        lua_settop(L, top);
      } else {
        status = loaded == LUA_ERRMEM ? status_out_of_memory : script_lua_status(loaded);
        lua_settop(L, top);
      }
    }
    // Reached whether or not the open or the load succeeded, so an item that was found is always
    // ended. It goes before the store, which is ended only if this call made it.
    object_term(item);
    so->open_item = nullptr;
  }
  if (created) object_term(store);
  return status;
}

status_t find_script(void *object, method_binding *binding, const char *member_name,
                     int32_t member_length, const char *item_name, int32_t item_length,
                     bool *found) {
  // The two names may differ, which lets a caller search each place under its own form of the
  // name. A member in the directory hides an item of the same name.
  status_t status = find_script_in_directory(object, binding, member_name, member_length, found);
  if (status_failed(status) || *found) return status;
  return find_script_in_item_store(object, binding, item_name, item_length, found);
}

status_t script_load_module(void *object, method_binding *binding, int64_t, int64_t count,
                            host_arg_item *items) {
  return method_barrier([&]() -> status_t {
    script_object *so = script_of(object, binding);
    if (so->state == nullptr) return status_out_of_memory;
    so->open_member = nullptr;
    const char *name = nullptr;
    int32_t length = 0;
    leading_text(items, count, &name, &length);
    // The limit is 65535 - 6 = 65529: with "@", ".lua" and a NUL the chunk name then takes 65535
    // bytes. The insert is cut to the same limit.
    if (length > script_name_limit) {
      host_set_message_inserts(1, name, script_name_limit);
      return status_script_not_found;
    }
    if (!script_name_acceptable(name, length)) {
      host_set_message_inserts(1, name ? name : "", name ? length : 0);
      return status_script_not_found;
    }
    bool found = false;
    // found is not passed on. A module that does not exist gives status_ok with nothing pushed,
    // and host_searcher tells the cases apart by the height of the stack.
    return find_script(object, binding, name, length, name, length, &found);
  });
}

int host_searcher(lua_State *L) {
  size_t length = 0;
  const char *name = luaL_checklstring(L, 1, &length);
  // Besides the chunk name, this check guards the uint16_t cast further down, which would shorten
  // a longer name. Only the first 40 bytes are shown in the message.
  if (length > static_cast<size_t>(script_name_limit)) {
    constexpr size_t shown = 40;
    lua_pushlstring(L, name, shown);
    return luaL_error(L, "module name '%s...' is too long: %d bytes, at most %d",
                      lua_tostring(L, -1), static_cast<int>(length),
                      static_cast<int>(script_name_limit));
  }
  if (!script_name_acceptable(name, static_cast<int64_t>(length)))
    return luaL_error(L,
                      "module name '%s' is not valid: it is empty or holds '/', '\\', '..' "
                      "or a NUL",
                      name);
  // Leaves the name on top, so that it is what gets returned when no chunk is pushed above it.
  lua_settop(L, 1);
  void *object = nullptr;
  script_object *so = owning_script_object(L, &object);
  if (so == nullptr)
    return luaL_error(L, "the global '%s' does not hold the script object", global_object_key);

  /* The chunk is loaded onto the object's own state, which is not this one
   * when require runs in a coroutine: it is moved here. */
  lua_State *owner = so->state;
  // lua_xmove does not grow the receiving stack, so room is made first. This call can raise an
  // error, and raising it after the load would leave the chunk behind on the owner's stack.
  luaL_checkstack(L, 2, nullptr);
  int owner_top = lua_gettop(owner);
  host_arg_item item = item_text(0, name, static_cast<uint16_t>(length));
  status_t status = kernel_call_method(object, nullptr, method_load_module, 1, &item);
  if (status_failed(status)) raise_host_message(L, nullptr, status);
  // With owner equal to L the chunk is already on top. If nothing was loaded, the top is still the
  // name, a string, which require adds to its "not found" message before trying the next loader.
  if (owner != L && lua_gettop(owner) > owner_top) lua_xmove(owner, L, 1);
  return 1;
}

}  // namespace vek
