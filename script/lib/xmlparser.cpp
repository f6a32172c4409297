/*
 * xmlparser: create, the parser methods and the library's opener.
 */
#include "script/lib/xmlparser.h"

#include <cstring>
#include <string>

#include "frame/globals.h"
#include "frame/journal_routing.h"
#include "host/handle_services.h"
#include "host/journal.h"
#include "host/services.h"
#include "host/xml_parser_record.h"
#include "lauxlib.h"
#include "script/lib/encoding_names.h"
#include "script/lib/flag_list.h"
#include "script/lib/method_metatable.h"
#include "script/lib/xmlparser_call.h"
#include "script/lib/xmlparser_events.h"
#include "script/script_keys.h"
#include "script/script_messages.h"

namespace vek {

namespace {

// Backs each script parser with a userdata record that holds an instance of the XML extension, a
// journal, the callback handles and perhaps a stream reference, with the script's callbacks table
// as the userdata's environment. Create fills the record step by step, and what it has taken by
// the time a step fails goes back through release_holdings, at once or when the object is
// collected. Parse, close and collection open a call frame and raise busy before they enter the
// extension, because it calls script functions meanwhile. Teardown has two stages: the instance
// goes first, which makes the parser closed, and the other holdings follow.
constexpr char journal_name[] = "XML Parser Journal";
constexpr int32_t message_no_instance = 1119;
constexpr int32_t base_buffer_bytes = 2080;
constexpr int32_t journal_severity_error = 4;

// The userdata type is checked in both modes. A null instance is what closed means here, so after
// a failed parse the methods that need an open parser raise an argument error, while close passes
// false and can still release the rest.
xml_parser_record *check_parser(lua_State *L, bool must_be_open = true) {
  auto p = static_cast<xml_parser_record *>(luaL_checkudata(L, 1, parser_meta));
  if (must_be_open && p->instance == nullptr) luaL_argerror(L, 1, "parser is closed");
  return p;
}

// Null when the key is absent, since lua_touserdata gives null for a nil value. The registry
// belongs to the Lua state, so the parsers of one state share what is stored here.
void *registry_pointer(lua_State *L, const char *key) {
  lua_getfield(L, LUA_REGISTRYINDEX, key);
  void *p = lua_touserdata(L, -1);
  lua_pop(L, 1);
  return p;
}

// A null value stores nil, which removes the key; the next registry_pointer then returns null and
// create loads or looks up afresh.
void set_registry_pointer(lua_State *L, const char *key, void *value) {
  if (value) lua_pushlightuserdata(L, value);
  else lua_pushnil(L);
  lua_setfield(L, LUA_REGISTRYINDEX, key);
}

/* Releases the journal, its context, the extension this parser loaded and
 * the callback handles; the record is zeroed. */
void release_holdings(lua_State *L, xml_parser_record *p) {
  if (p->journal) interface_call<void>(p->journal, journal_release);
  if (p->journal_context) interface_call<void>(p->journal_context, interface_release_slot);
  if (p->extension) {
    interface_call<void>(p->extension, xml_ext_release);
    // Only the parser that loaded the extension has p->extension set. The shared entry is cleared
    // only while it still names that extension, so a pointer stored later by another parser stays.
    if (registry_pointer(L, extension_key) == p->extension) set_registry_pointer(L, extension_key, nullptr);
  }
  for (void *&h : p->handles)
    if (h) host_free_callback(h);
  luaL_unref(L, LUA_REGISTRYINDEX, p->stream_ref);
  std::memset(static_cast<void *>(p), 0, sizeof *p);
  // Zeroing leaves 0 here, which luaL_unref would treat as a real reference, while it ignores the
  // negative LUA_NOREF. With this line a second release of the same record does nothing.
  p->stream_ref = LUA_NOREF;
}

// Tells whether close or collection still has work. The instance alone does not decide it: a
// failed parse drops the instance but keeps the journal and handles until then. A stream_ref of 0
// counts as none, because that is what a zeroed record holds.
bool holds_anything(const xml_parser_record *p) {
  if (p->instance || p->journal || p->journal_context || p->extension) return true;
  if (p->stream_ref != LUA_NOREF && p->stream_ref != 0) return true;
  for (void *h : p->handles)
    if (h) return true;
  return false;
}

/* Writes the journal to the session log after recording status in it. */
void log_journal_status(xml_parser_record *p, status_t status) {
  // Needs a live journal, so callers log before release_holdings runs.
  kernel_journal_add_status(p->journal, journal_severity_error, status);
  journal_dump_to_log(nullptr, p->journal, sink_flag_lines);
}

// The field is cleared before the call, so a callback that runs during the release finds the
// parser closed and a second release returns status_ok without entering the extension. Busy is
// raised for the same span, so a close from such a callback only leaves a request instead of
// releasing the holdings under the running call.
status_t release_instance(xml_parser_record *p) {
  void *instance = p->instance;
  p->instance = nullptr;
  if (instance == nullptr) return status_ok;
  ++p->busy;
  status_t status = interface_call<status_t>(instance, xml_instance_release);
  --p->busy;
  return status;
}

/* ---- create ------------------------------------------------------------------ */

uint32_t option_encoding(lua_State *L, int options, const char *field) {
  // A number passes lua_isstring and is converted on the stack only. Any other type, nil included,
  // reaches the lookup as a null name of length 0.
  lua_getfield(L, options, field);
  size_t length = 0;
  const char *name = lua_isstring(L, -1) ? lua_tolstring(L, -1, &length) : nullptr;
  uint32_t id = encoding_id_from_name(L, name, length);
  lua_pop(L, 1);
  return id;
}

// Returns the parser, or nil and a message when the extension yields no instance. Wrong arguments,
// a failed journal and a failed extension load raise an error instead.
int parser_create(lua_State *L) {
  // Pads a missing options argument with nil, so the callbacks are at 1, the options at 2 and the
  // new userdata at 3.
  lua_settop(L, 2);
  auto p = static_cast<xml_parser_record *>(lua_newuserdata(L, sizeof(xml_parser_record)));
  // Cleared before the metatable is attached, so that the collector's __gc cannot meet
  // uninitialised pointers.
  std::memset(static_cast<void *>(p), 0, sizeof *p);
  p->current_callback = "(none)";
  p->stream_ref = LUA_NOREF;
  luaL_getmetatable(L, parser_meta);
  lua_setmetatable(L, -2);
  int self = lua_gettop(L);
  p->state = L;
  p->environment = state_environment(L);
  luaL_checktype(L, 1, LUA_TTABLE);
  for (size_t i = 0; i < xml_callback_count; ++i) {
    lua_getfield(L, 1, xml_dispatch_table[i].name);
    int type = lua_type(L, -1);
    // A function or true gets a handle; false and nil leave it null. The function itself is not
    // stored, as the dispatch looks it up by name at each event. If a handle cannot be made, those
    // already made stay in the record for __gc.
    if (type == LUA_TFUNCTION || (type == LUA_TBOOLEAN && lua_toboolean(L, -1))) {
      if (status_failed(host_make_callback(xml_dispatch_table[i].routine, &p->handles[i],
                                           p->environment, vek_module_handle)))
        luaL_error(L, "not enough memory");
    } else if (type != LUA_TNIL && type != LUA_TBOOLEAN) {
      release_holdings(L, p);
      luaL_error(L, "%s callback must be a function or a boolean value", xml_dispatch_table[i].name);
    }
    lua_pop(L, 1);
  }
  // The callbacks table becomes the userdata's environment. It lives as long as the parser, and
  // event dispatch and getcallbacks find it there.
  lua_pushvalue(L, 1);
  lua_setfenv(L, self);

  xml_parser_options options{};
  char16_t base[base_buffer_bytes / 2];
  if (!lua_isnoneornil(L, 2)) {
    if (!lua_istable(L, 2)) {
      release_holdings(L, p);
      luaL_typerror(L, 2, "table");
    }
    options.document_encoding = option_encoding(L, 2, "doccei");
    options.callback_encoding = option_encoding(L, 2, "cbcei");
    lua_getfield(L, 2, "base");
    if (lua_isstring(L, -1)) {
      size_t length = 0;
      const char *text = lua_tolstring(L, -1, &length);
      void *to_utf16 = nullptr;
      std::memcpy(&to_utf16, static_cast<const uint8_t *>(host_word(hv_nls)) + nls_to_utf16,
                  sizeof to_utf16);
      int64_t written = 0;
      // The buffer takes 2080 bytes, or 1040 UTF-16 units, and written counts bytes: 4 bytes
      // written give a base_length of 2. When the converter is absent or reports a failure, the
      // base stays unset and create goes on without it.
      if (to_utf16 != nullptr &&
          interface_call<status_t>(to_utf16, transcoder_convert, static_cast<const void *>(text),
                                   static_cast<int64_t>(length), static_cast<void *>(base),
                                   int64_t{base_buffer_bytes}, &written, int64_t{0}) == 0) {
        options.base = base;
        options.base_length = static_cast<uint32_t>(written / 2);
      }
    }
    lua_pop(L, 1);
    lua_getfield(L, 2, "flags");
    size_t length = 0;
    const char *flags = lua_isstring(L, -1) ? lua_tolstring(L, -1, &length) : nullptr;
    options.flags = flag_list_parse(L, flags, length);
    lua_pop(L, 1);
    lua_getfield(L, 2, "stream");
    /* No stream is allowed; anything else must be one. */
    xml_stream_record *stream = to_stream(L, -1);
    if (stream == nullptr && !lua_isnil(L, -1)) {
      release_holdings(L, p);
      luaL_argerror(L, 2, "vek.lua.xmlstream.meta expected in the field stream");
    }
    options.stream = stream;
    /* The extension may call the stream until the parser is released. */
    if (stream != nullptr) p->stream_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    else lua_pop(L, 1);
  }
  p->flags = options.flags;
  p->namespaces = (options.flags & flag_namespace) ? 1 : 0;
  // The extension hands this pointer back as the first argument of each dispatch routine. Lua does
  // not move a userdata block, so it stays valid while the object lives.
  options.callbacks = p;

  void *handle = registry_pointer(L, host_handle_key);
  if (handle == nullptr) {
    handle = vek_host_handle;
    set_registry_pointer(L, host_handle_key, handle);
  }
  p->journal_context = host_journal_context(1);
  journal_parameters parameters{p->journal_context, {}};
  // The handle is itself read as an array of function pointers, indexed by the entry wanted.
  auto create_journal = reinterpret_cast<handle_create_journal_fn>(
      static_cast<void **>(handle)[handle_create_journal]);
  p->journal = create_journal(handle, &parameters, nullptr, journal_name);
  if (p->journal == nullptr) {
    release_holdings(L, p);
    raise_host_message(L, nullptr, status_journal_failed);
  }
  // The first parser of a state loads the extension and records it as its own; later ones take it
  // from the registry and leave p->extension null, so they do not release it.
  void *extension = registry_pointer(L, extension_key);
  if (extension == nullptr) {
    auto load = reinterpret_cast<handle_load_extension_fn>(
        static_cast<void **>(handle)[handle_load_extension]);
    extension = load(handle, xml_extension_name, xml_extension_name_length, p->journal);
    if (extension == nullptr) {
      release_holdings(L, p);
      raise_host_message(L, nullptr, status_xml_extension_failed);
    }
    p->extension = extension;
    set_registry_pointer(L, extension_key, extension);
  }
  p->instance = interface_call<void *>(extension, xml_ext_create_parser,
                                       static_cast<const xml_parser_options *>(&options),
                                       p->journal, static_cast<char *>(p->name_area));
  if (p->instance != nullptr) {
    lua_settop(L, self);
    return 1;
  }
  // The journal is written out before release_holdings gives it up.
  journal_dump_to_log(p->environment, p->journal, sink_flag_lines);
  release_holdings(L, p);
  lua_settop(L, 0);
  char text[host_message_capacity];
  int32_t n = host_format_message_to_buffer(p->environment, text, sizeof text, 580,
                                            message_no_instance, 0);
  lua_pushnil(L);
  lua_pushlstring(L, text, static_cast<size_t>(n > 0 ? n : 0));
  return 2;
}

/* ---- methods ------------------------------------------------------------------ */

/* Closes a parser whose release was asked for inside its callback. */
void finish_requested_close(lua_State *L, xml_parser_record *p) {
  // Acts only once busy is back to 0, so the instance is never released while a parse on it is
  // still running. The release raises busy again for its own callbacks.
  if (p->close_requested && p->busy == 0) {
    p->close_requested = 0;
    release_instance(p);
    release_holdings(L, p);
  }
}

// Feeds one piece of text; a true third argument says that more follows. Success returns true. A
// failure returns nil and a message, and it releases the instance, so the parser cannot parse
// again.
int parser_parse(lua_State *L) {
  xml_parser_record *p = check_parser(L);
  if (p->busy > 0) {
    lua_pushnil(L);
    lua_pushliteral(L, "parser is busy: parse was called inside its own callback");
    return 2;
  }
  // Index 2 must exist before the frame pushes its values, or the frame's handler would be taken
  // for the text. With nil there the extension gets a null text of length 0.
  if (lua_gettop(L) == 1) lua_pushnil(L);
  bool more = false;
  if (lua_gettop(L) >= 3) {
    more = lua_toboolean(L, 3);
    lua_settop(L, 2);
  }
  size_t length = 0;
  const char *text = lua_isstring(L, 2) ? lua_tolstring(L, 2, &length) : nullptr;
  // Raises when there is no room, so it comes before busy is raised and before the extension is
  // entered.
  luaL_checkstack(L, 24, "parse");
  xml_call_frame frame(L, 1);
  ++p->busy;
  status_t status = interface_call<status_t>(p->instance, xml_instance_parse, text,
                                             static_cast<int64_t>(length), uint8_t{more});
  --p->busy;
  bool raised = frame.has_error();
  // A callback called close during this parse. The dispatch made the extension stop, and the
  // release put off then happens now; without a kept error the script gets nil and a message.
  if (p->close_requested) {
    finish_requested_close(L, p);
    if (!raised) {
      lua_pushnil(L);
      lua_pushliteral(L, "parser was closed by its callback");
      return 2;
    }
  }
  if (status == status_ok && !raised) {
    lua_pushboolean(L, 1);
    return 1;
  }
  // For a status in the journal's range the details go to the log, and the script gets the general
  // parse failure message instead.
  if (xml_journal_range(status)) {
    log_journal_status(p, status);
    status = status_xml_parse_failed;
  }
  if (p->instance != nullptr) release_instance(p);
  if (raised) {
    lua_pushvalue(L, frame.error_slot());
    lua_error(L);
  }
  lua_pushnil(L);
  push_host_message(L, status);
  return 2;
}

// Accepts a parser that is already closed, so calling it twice is harmless: the second call finds
// nothing held and returns nil. A failed release is logged, not returned to the script.
int parser_close(lua_State *L) {
  xml_parser_record *p = check_parser(L, false);
  if (!holds_anything(p)) {
    lua_pushnil(L);
    return 1;
  }
  if (p->busy > 0) {
    /* Inside the parser's own callback: the parse stops, and the parser
     * closes when the extension has returned. */
    p->close_requested = 1;
    lua_pushnil(L);
    lua_pushliteral(L, "parser closes when its parse returns");
    return 2;
  }
  lua_settop(L, 1);
  luaL_checkstack(L, 24, "close");
  xml_call_frame frame(L, 1);
  status_t status = release_instance(p);
  if (status != status_ok && !frame.has_error()) {
    if (xml_journal_range(status))
      log_journal_status(p, status);
    else
      host_report_rc(p->environment, status);
  }
  // Comes after the logging, which needs the journal and environment that this call wipes from the
  // record.
  release_holdings(L, p);
  if (frame.has_error()) {
    lua_pushvalue(L, frame.error_slot());
    lua_error(L);
  }
  lua_pushnil(L);
  return 1;
}

// Runs the same two stages as close, but the release status and any error kept in the frame are
// dropped. The instance goes first, since its release can still fire events that use the handles.
int parser_gc(lua_State *L) {
  auto p = static_cast<xml_parser_record *>(lua_touserdata(L, 1));
  if (p == nullptr || !holds_anything(p) || p->busy > 0) return 0;
  lua_settop(L, 1);
  if (!lua_checkstack(L, 24)) return 0;
  xml_call_frame frame(L, 1);
  release_instance(p);
  release_holdings(L, p);
  return 0;
}

int parser_tostring(lua_State *L) {
  auto p = static_cast<xml_parser_record *>(luaL_checkudata(L, 1, parser_meta));
  // The length is capped at the size of the area, so the read never runs past it. A released
  // record has length 0 and gives an empty string.
  size_t n = p->name_length < xml_name_area_size ? p->name_length : xml_name_area_size;
  lua_pushlstring(L, p->name_area, n);
  return 1;
}

// Like the other methods that do not look at busy, this one can be called from inside a callback.
int parser_pos(lua_State *L) {
  xml_parser_record *p = check_parser(L);
  lua_pushinteger(L, interface_call<int32_t>(p->instance, xml_instance_pos_first));
  lua_pushinteger(L, interface_call<int32_t>(p->instance, xml_instance_pos_second));
  return 2;
}

int parser_getbaseparm(lua_State *L) {
  xml_parser_record *p = check_parser(L);
  const char *text = nullptr;
  uint32_t length = 0;
  interface_call<void>(p->instance, xml_instance_get_base, &text, &length);
  lua_pushlstring(L, text ? text : "", text ? length : 0);
  return 1;
}

// Hands out the very table given to create, not a copy: a function replaced in it is used from the
// next event on. A name that had no handle at create does not gain one this way.
int parser_getcallbacks(lua_State *L) {
  check_parser(L);
  lua_getfenv(L, 1);
  return 1;
}

int parser_getflags(lua_State *L) {
  xml_parser_record *p = check_parser(L);
  // Built from the flags kept at create; the extension is not asked.
  std::string names = flag_list_names(p->flags);
  lua_pushlstring(L, names.data(), names.size());
  return 1;
}

// Any failure becomes a plain nil without a message. Lua copies the result's bytes, so the
// extension's buffer is not needed after this.
int push_escaped(lua_State *L, status_t status, const char *result, uint32_t length) {
  if (status != status_ok || result == nullptr) lua_pushnil(L);
  else lua_pushlstring(L, result, length);
  return 1;
}

/* The text to escape (argument 2, a string or number), or false. */
bool escape_argument(lua_State *L, const char **text, size_t *length) {
  if (!lua_isstring(L, 2)) return false;
  *text = lua_tolstring(L, 2, length);
  return true;
}

int parser_escapeattrvalue(lua_State *L) {
  xml_parser_record *p = check_parser(L);
  const char *text = nullptr;
  size_t length = 0;
  // A missing or unsuitable text takes the failure path, so the script gets nil rather than an
  // error.
  if (!escape_argument(L, &text, &length)) return push_escaped(L, status_bad_request, nullptr, 0);
  uint8_t quote = '"';
  // Only the first byte of the argument counts; without one the quote is the double quote.
  if (lua_isstring(L, 3)) quote = static_cast<uint8_t>(lua_tostring(L, 3)[0]);
  const char *result = nullptr;
  uint32_t out = 0;
  status_t status = interface_call<status_t>(p->instance, xml_instance_escape_attr, text,
                                             static_cast<int64_t>(length), quote, &result, &out);
  return push_escaped(L, status, result, out);
}

int parser_escapeelemvalue(lua_State *L) {
  xml_parser_record *p = check_parser(L);
  const char *text = nullptr;
  size_t length = 0;
  if (!escape_argument(L, &text, &length)) return push_escaped(L, status_bad_request, nullptr, 0);
  uint8_t quotes = lua_gettop(L) >= 3 && lua_toboolean(L, 3) ? 1 : 0;
  const char *result = nullptr;
  uint32_t out = 0;
  // Here the flag goes before the text, while the attribute call passes its quote after the
  // length.
  status_t status = interface_call<status_t>(p->instance, xml_instance_escape_elem, quotes, text,
                                             static_cast<int64_t>(length), &result, &out);
  return push_escaped(L, status, result, out);
}

constexpr luaL_Reg parser_methods[] = {
    {"__gc", parser_gc},
    {"__tostring", parser_tostring},
    {"parse", parser_parse},
    {"escapeattrvalue", parser_escapeattrvalue},
    {"escapeelemvalue", parser_escapeelemvalue},
    {"pos", parser_pos},
    {"getbaseparm", parser_getbaseparm},
    {"getcallbacks", parser_getcallbacks},
    {"getflags", parser_getflags},
    {"close", parser_close},
    {nullptr, nullptr},
};

constexpr luaL_Reg library_functions[] = {
    {"create", parser_create},
    {"newstream", stream_new},
    {nullptr, nullptr},
};

}  // namespace

// The parser metatable must be registered before a script can call create, which attaches it by
// name. luaL_register leaves the library table on the stack, and that is the value returned.
int luaopen_xmlparser(lua_State *L) {
  open_stream_library(L);
  register_method_metatable(L, parser_meta, parser_methods);
  luaL_register(L, "xmlparser", library_functions);
  return 1;
}

}  // namespace vek
