/*
 * The routines behind a client's callback handles.  Each finds the running
 * request of the state its descriptor names and does its Lua work through
 * the request's protected entry: a script function's error is logged with
 * the callback's name, and every error is kept for the method to raise
 * once the extension has returned.  A routine that kept an error, or runs
 * after the request was told to stop, makes the extension stop.
 */
#include "script/lib/vekhttp_routines.h"

#include <cstring>
#include <type_traits>

#include "frame/journal_routing.h"
#include "lauxlib.h"
#include "script/lib/http_header_check.h"
#include "script/lib/vekhttp_client.h"
#include "script/script_codes.h"
#include "script/script_messages.h"

namespace vek {

static_assert(std::is_same_v<decltype(&http_response_callback), http_response_routine>);
static_assert(std::is_same_v<decltype(&http_request_callback), http_request_routine>);
static_assert(std::is_same_v<decltype(&http_header_out_callback), http_header_out_routine>);
static_assert(std::is_same_v<decltype(&http_header_in_callback), http_header_in_routine>);
static_assert(std::is_same_v<decltype(&http_request_text_source), http_request_routine>);
static_assert(std::is_same_v<decltype(&http_header_text_source), http_header_in_routine>);

namespace {

constexpr int32_t message_callback_failed = 1135;

struct routine_call;
/* Runs under protection with the call at 1, the client at 2, the callback
 * value at 3 and its parms at 4; may raise. */
using routine_work = void (*)(lua_State *L, routine_call *call);

struct routine_call {
  routine_work work;
  const char *name;        /* the option's name */
  http_request *request;
  const char *bytes = nullptr;
  int64_t length = 0;
  uint8_t flag = 0;
  const char16_t *utf16 = nullptr;
  http_text_source *source = nullptr;
  const char **data_out = nullptr;
  const char16_t **text_out = nullptr;
  int64_t *length_out = nullptr;
  status_t result = status_ok;
};

/* A failed measurement or conversion, recorded in the journal. */
[[noreturn]] void raise_conversion(lua_State *L, http_client_record *c, status_t status) {
  if (status == status_out_of_memory) raise_host_message(L, c->environment, status);
  route_journal(c, status);
  raise_host_message(L, c->environment, status_http_conversion_failed);
}

/* Calls the callback at 3 with its parms and the nargs values on top. */
void call_script(lua_State *L, routine_call *call, int nargs, int nresults) {
  const int top = lua_gettop(L) - nargs;
  lua_pushcfunction(L, traceback_errfunc);
  lua_pushvalue(L, 3);
  lua_pushvalue(L, 4);
  for (int i = 1; i <= nargs; ++i) lua_pushvalue(L, top + i);
  const int handler = top + nargs + 1;
  const int rc = lua_pcall(L, nargs + 1, nresults, handler);
  void *env = call->request->client->environment;
  if (rc == LUA_ERRRUN) {
    status_t status = report_script_error(L, env, message_callback_failed,
                                          static_cast<int32_t>(std::strlen(call->name)), call->name);
    raise_host_message(L, env, status);
  }
  if (rc == LUA_ERRMEM) raise_host_message(L, env, status_out_of_memory);
  if (rc != 0) raise_host_message(L, env, status_error_in_error_handler);
}

}  // namespace

int http_routine_entry(lua_State *L) {
  auto call = static_cast<routine_call *>(lua_touserdata(L, 1));
  auto c = static_cast<http_client_record *>(lua_touserdata(L, 2));
  if (c == nullptr || c->extension == nullptr) luaL_error(L, "bad argument #1 (HTTP Client extension destroyed)");
  if (c->instance == nullptr) luaL_error(L, "bad argument #1 (client instance destroyed)");
  call->work(L, call);
  return 0;
}

namespace {

/* The request that a routine called with state runs for, or null when the
 * routine must not run. */
http_request *running_request(void *state) {
  http_request *r = http_request::innermost();
  if (r == nullptr || r->L != state || r->stopping()) return nullptr;
  return r;
}

status_t run_routine(void *state, routine_call *call, int value_slot, int parms_slot) {
  http_request *r = running_request(state);
  if (r == nullptr) return status_script_error;
  call->request = r;
  lua_State *L = r->L;
  lua_pushvalue(L, slot_routine_entry);
  lua_pushlightuserdata(L, call);
  lua_pushvalue(L, 1);
  lua_pushvalue(L, value_slot);
  lua_pushvalue(L, parms_slot);
  if (lua_pcall(L, 4, 0, 0) == 0) return r->stopping() ? status_script_error : call->result;
  if (!r->raised) {
    lua_replace(L, slot_kept_error);
    r->raised = true;
  } else {
    lua_pop(L, 1);
  }
  return status_script_error;
}

/* ---- the works ----------------------------------------------------------- */

void response_work(lua_State *L, routine_call *call) {
  lua_pushlstring(L, call->bytes != nullptr ? call->bytes : "",
                  call->bytes != nullptr ? static_cast<size_t>(call->length) : 0);
  lua_pushboolean(L, call->flag);
  call_script(L, call, 2, 0);
}

void request_work(lua_State *L, routine_call *call) {
  call_script(L, call, 0, 1);
  *call->data_out = nullptr;
  *call->length_out = 0;
  if (!lua_isstring(L, -1)) {
    call->result = status_stream_end;
    return;
  }
  size_t length = 0;
  const char *data = lua_tolstring(L, -1, &length);
  http_client_record *c = call->request->client;
  conversion_buffer &buffer = c->buffers[2];
  if (grow_buffer(c, &buffer, length) != status_ok) raise_host_message(L, c->environment, status_out_of_memory);
  if (length > 0) std::memcpy(buffer.data, data, length);
  buffer.used = length;
  *call->data_out = static_cast<const char *>(buffer.data);
  *call->length_out = static_cast<int64_t>(length);
}

void header_out_work(lua_State *L, routine_call *call) {
  http_client_record *c = call->request->client;
  const char *text = nullptr;
  size_t length = 0;
  status_t status = status_ok;
  if (!utf16_to_session(c, call->utf16, call->length, &text, &length, &status))
    raise_conversion(L, c, status);
  lua_pushlstring(L, text, length);
  lua_pushboolean(L, call->flag);
  call_script(L, call, 2, 0);
}

void hand_over_utf16(lua_State *L, routine_call *call, void *transcoder, const char *text,
                     size_t length) {
  http_client_record *c = call->request->client;
  const char16_t *out = nullptr;
  int64_t bytes = 0;
  status_t status = status_ok;
  if (!to_utf16(c, transcoder, text, length, &out, &bytes, &status)) raise_conversion(L, c, status);
  *call->text_out = out;
  *call->length_out = bytes;
}

void header_in_work(lua_State *L, routine_call *call) {
  call_script(L, call, 0, 1);
  *call->text_out = nullptr;
  *call->length_out = 0;
  if (!lua_isstring(L, -1)) {
    call->result = status_stream_end;
    return;
  }
  size_t length = 0;
  const char *line = lua_tolstring(L, -1, &length);
  if (const char *why = header_line_refusal(line, length)) {
    call->request->refusal = why;
    return;
  }
  hand_over_utf16(L, call, session_to_utf16(), line, length);
}

void header_text_work(lua_State *L, routine_call *call) {
  http_text_source *s = call->source;
  const char *piece = s->text + s->position;
  const char *line_feed = static_cast<const char *>(
      std::memchr(piece, '\n', static_cast<size_t>(s->end - s->position)));
  const uint64_t length = line_feed != nullptr ? static_cast<uint64_t>(line_feed - piece) : s->end - s->position;
  s->position += length + (line_feed != nullptr ? 1 : 0);
  hand_over_utf16(L, call, call->request->client->header_transcoder, piece, length);
}

/* True, with the source emptied, once it has handed out all its text. */
bool source_done(http_text_source *s) {
  if (s->position < s->end) return false;
  s->length = 0;
  s->end = 0;
  s->position = 0;
  s->text = nullptr;
  return true;
}

}  // namespace

status_t http_response_callback(http_callback_descriptor *d, const char *bytes, int64_t length,
                                uint8_t flag) {
  routine_call call{response_work, "response", nullptr};
  call.bytes = bytes;
  call.length = length;
  call.flag = flag;
  return run_routine(d->state, &call, slot_response, slot_response_parms);
}

status_t http_request_callback(void *descriptor, const char **data, int64_t *length) {
  auto d = static_cast<http_callback_descriptor *>(descriptor);
  *data = nullptr;
  *length = 0;
  routine_call call{request_work, "request", nullptr};
  call.data_out = data;
  call.length_out = length;
  return run_routine(d->state, &call, slot_request, slot_request_parms);
}

status_t http_header_out_callback(http_callback_descriptor *d, const char16_t *text,
                                  int64_t length, uint8_t flag) {
  routine_call call{header_out_work, "header_out", nullptr};
  call.utf16 = text;
  call.length = length;
  call.flag = flag;
  return run_routine(d->state, &call, slot_header_out, slot_header_out_parms);
}

status_t http_header_in_callback(void *descriptor, const char16_t **text, int64_t *length) {
  auto d = static_cast<http_callback_descriptor *>(descriptor);
  *text = nullptr;
  *length = 0;
  routine_call call{header_in_work, "header_in", nullptr};
  call.text_out = text;
  call.length_out = length;
  return run_routine(d->state, &call, slot_header_in, slot_header_in_parms);
}

/* Pieces run up to and with the next line feed: joined, they are the text
 * byte for byte. */
status_t http_request_text_source(void *source, const char **data, int64_t *length) {
  auto s = static_cast<http_text_source *>(source);
  *data = nullptr;
  *length = 0;
  if (running_request(s->state) == nullptr) return status_script_error;
  if (source_done(s)) return status_stream_end;
  const char *piece = s->text + s->position;
  const uint64_t left = s->end - s->position;
  const char *line_feed = static_cast<const char *>(std::memchr(piece, '\n', static_cast<size_t>(left)));
  const uint64_t n = line_feed != nullptr ? static_cast<uint64_t>(line_feed - piece) + 1 : left;
  s->position += n;
  *data = piece;
  *length = static_cast<int64_t>(n);
  return status_ok;
}

/* One line per piece, without its line feed, in UTF-16. */
status_t http_header_text_source(void *source, const char16_t **text, int64_t *length) {
  auto s = static_cast<http_text_source *>(source);
  *text = nullptr;
  *length = 0;
  if (running_request(s->state) == nullptr) return status_script_error;
  if (source_done(s)) return status_stream_end;
  routine_call call{header_text_work, "header_in", nullptr};
  call.source = s;
  call.text_out = text;
  call.length_out = length;
  return run_routine(s->state, &call, slot_header_in, slot_header_in_parms);
}

void *const http_routine_entries[http_handle_count] = {
    reinterpret_cast<void *>(&http_response_callback),
    reinterpret_cast<void *>(&http_request_callback),
    reinterpret_cast<void *>(&http_header_out_callback),
    reinterpret_cast<void *>(&http_header_in_callback),
    reinterpret_cast<void *>(&http_request_text_source),
    reinterpret_cast<void *>(&http_header_text_source),
};

}  // namespace vek
