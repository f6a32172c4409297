/*
 * The request methods of a client: the options laid out in their stack
 * slots, the descriptors and text sources handed to the extension, the
 * range list of a get, and the outcome turned into the method's results.
 */
#include <cstdio>
#include <cstring>

#include "frame/journal_routing.h"
#include "host/host_vector.h"
#include "host/journal.h"
#include "lauxlib.h"
#include "script/lib/encoding_names.h"
#include "script/lib/http_header_check.h"
#include "script/lib/http_range.h"
#include "script/lib/vekhttp.h"
#include "script/lib/vekhttp_client.h"
#include "script/lib/vekhttp_routines.h"
#include "script/script_messages.h"

namespace vek {

namespace {

http_request *innermost_request = nullptr;

constexpr char busy_text[] = "HTTP client is busy: a request of this client is running";
constexpr char closed_text[] = "HTTP client was closed by its callback; the request stopped";
constexpr int64_t content_type_bytes = 1024;
constexpr int64_t message_units = 400;

enum class method { head, get, post, put, del, trace };

/* What a method hands to the extension besides its slots. */
struct request_values {
  http_callback_descriptor response{};
  http_callback_descriptor request{};
  http_callback_descriptor header_out{};
  http_callback_descriptor header_in{};
  http_text_source request_text{};
  http_text_source header_in_text{};
  void *response_arg = nullptr;
  void *request_arg = nullptr;
  void *header_out_arg = nullptr;
  void *header_in_arg = nullptr;
  char16_t content_type[content_type_bytes / 2];
  int64_t content_type_length = 0;
  uint32_t encoding = 0;
  http_byte_range ranges[http_max_ranges];
  const http_byte_range *range_list = nullptr;
  const char *refusal = nullptr;
};

template <typename F>
F operation(void *instance, size_t slot) {
  return reinterpret_cast<F>(interface_word(instance, slot));
}

void push_nils(lua_State *L, int n) {
  for (int i = 0; i < n; ++i) lua_pushnil(L);
}

/* response or header_out: nil, or a function. */
void read_function(lua_State *L, const char *name, http_client_record *c, http_callback_handle h,
                   http_callback_descriptor *d, void **arg) {
  lua_getfield(L, 2, name);
  if (lua_isnil(L, -1)) return;
  if (!lua_isfunction(L, -1))
    luaL_error(L, "bad %s value (function expected, got %s)", name, luaL_typename(L, -1));
  *d = {c->handles[h], L};
  *arg = d;
}

/* request or header_in: a string read by its text source, or like a
 * function value. */
void read_source(lua_State *L, const char *name, http_client_record *c, http_callback_handle text,
                 http_callback_handle function, http_text_source *s, http_callback_descriptor *d,
                 void **arg) {
  lua_getfield(L, 2, name);
  if (lua_type(L, -1) == LUA_TSTRING) {
    size_t length = 0;
    const char *value = lua_tolstring(L, -1, &length);
    *s = {c->handles[text], L, length, length, 0, value};
    *arg = s;
    return;
  }
  lua_pop(L, 1);
  read_function(L, name, c, function, d, arg);
}

void read_parms(lua_State *L, const char *name) {
  char field[32];
  std::snprintf(field, sizeof field, "%s_parms", name);
  lua_getfield(L, 2, field);
}

void read_header_options(lua_State *L, http_client_record *c, request_values *v) {
  read_function(L, "header_out", c, http_handle_header_out, &v->header_out, &v->header_out_arg);
  read_parms(L, "header_out");
  read_source(L, "header_in", c, http_handle_header_in_text, http_handle_header_in,
              &v->header_in_text, &v->header_in, &v->header_in_arg);
  read_parms(L, "header_in");
  if (v->header_in_arg == &v->header_in_text)
    v->refusal = header_text_refusal(v->header_in_text.text, v->header_in_text.length);
}

void read_response_options(lua_State *L, http_client_record *c, request_values *v) {
  read_function(L, "response", c, http_handle_response, &v->response, &v->response_arg);
  read_parms(L, "response");
}

void read_request_options(lua_State *L, http_client_record *c, request_values *v) {
  read_source(L, "request", c, http_handle_request_text, http_handle_request, &v->request_text,
              &v->request, &v->request_arg);
  read_parms(L, "request");
}

void read_content_options(lua_State *L, http_client_record *c, request_values *v) {
  lua_getfield(L, 2, "content_type");
  if (lua_isstring(L, -1)) {
    size_t length = 0;
    const char *text = lua_tolstring(L, -1, &length);
    if (const char *why = content_type_refusal(text, length)) v->refusal = why;
    int64_t written = 0;
    void *transcoder = session_to_utf16();
    if (length > 0 &&
        (transcoder == nullptr ||
         interface_call<status_t>(transcoder, transcoder_convert, static_cast<const void *>(text),
                                  static_cast<int64_t>(length), static_cast<void *>(v->content_type),
                                  content_type_bytes, &written, int64_t{0}) != status_ok)) {
      route_journal(c, status_http_conversion_failed);
      raise_host_message(L, c->environment, status_http_conversion_failed);
    }
    v->content_type_length = written / 2;
  }
  lua_pop(L, 1);
  lua_getfield(L, 2, "encoding");
  v->encoding = session_encoding_id();
  if (lua_isstring(L, -1)) {
    size_t length = 0;
    const char *name = lua_tolstring(L, -1, &length);
    v->encoding = encoding_id_from_name(L, name, length);
  }
  lua_pop(L, 1);
}

void read_range(lua_State *L, request_values *v) {
  lua_getfield(L, 2, "range");
  if (lua_isstring(L, -1)) {
    size_t length = 0;
    const char *text = lua_tolstring(L, -1, &length);
    int count = 0;
    switch (parse_range_list(text, length, v->ranges, &count)) {
      case range_parse_result::ok:
        v->range_list = v->ranges;
        break;
      case range_parse_result::too_many:
        luaL_error(L, "Number of HTTP GET ranges exceeded. Max number is %d", http_max_ranges);
        break;
      case range_parse_result::malformed:
        lua_pushlstring(L, text, length < range_text_shown ? length : range_text_shown);
        luaL_error(L, "Malformed HTTP GET range: %s", lua_tostring(L, -1));
        break;
    }
  }
  lua_pop(L, 1);
}

/* The results of an operation that returned rc. */
int push_outcome(lua_State *L, http_client_record *c, status_t rc, int32_t code) {
  if (rc != status_ok) {
    char16_t text[message_units];
    int32_t units = 0;
    kernel_journal_message_text(c->journal, rc, text, message_units, &units);
    if (units <= 0) units = static_cast<int32_t>(utf16_length(c, text));
    if (units < 0 || units > message_units || !push_session_text(L, text, units, http_text_limit)) {
      route_journal(c, status_http_conversion_failed);
      raise_host_message(L, c->environment, status_http_conversion_failed);
    }
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushinteger(L, code);
  char16_t *reason =
      operation<http_status_text_fn>(c->instance, http_client_status_text)(c->instance, c->pool, code);
  if (reason == nullptr) {
    route_journal(c, status_ok);
    lua_pushfstring(L, "%d", static_cast<int>(code));
    return 2;
  }
  const int64_t units = utf16_length(c, reason);
  const bool converted = units >= 0 && push_session_text(L, reason, units, http_text_limit);
  auto pool_free = reinterpret_cast<named_pool_free_fn>(interface_word(c->pool, named_pool_free));
  pool_free(c->pool, reason, 0, 0x4);
  if (!converted) {
    route_journal(c, status_http_conversion_failed);
    raise_host_message(L, c->environment, status_http_conversion_failed);
  }
  return 2;
}

status_t call_operation(method m, http_client_record *c, request_values *v, int32_t *code) {
  void *x = c->instance;
  const char16_t *type = v->content_type;
  switch (m) {
    case method::head:
      return operation<http_head_fn>(x, http_client_head)(x, code, v->header_in_arg, v->header_out_arg);
    case method::get:
      return operation<http_get_fn>(x, http_client_get)(x, v->range_list, 0, 0, code, v->response_arg,
                                                        v->header_in_arg, v->header_out_arg);
    case method::post:
      return operation<http_post_fn>(x, http_client_post)(x, type, v->content_type_length, v->encoding,
                                                          0, 0, 0, code, v->request_arg, v->response_arg,
                                                          v->header_in_arg, v->header_out_arg);
    case method::put:
      return operation<http_put_fn>(x, http_client_put)(x, type, v->content_type_length, v->encoding, 0,
                                                        0, 0, code, v->request_arg, v->header_in_arg,
                                                        v->header_out_arg);
    case method::del:
      return operation<http_delete_fn>(x, http_client_delete)(x, 0, 0, code, v->header_in_arg,
                                                              v->header_out_arg);
    case method::trace:
      return operation<http_trace_fn>(x, http_client_trace)(x, 0, 0, 0, code, v->response_arg,
                                                            v->header_in_arg, v->header_out_arg);
  }
  return status_bad_request;
}

int run_method(lua_State *L, method m) {
  http_client_record *c = check_client(L, 1);
  if (m != method::del && m != method::trace && !lua_istable(L, 2)) luaL_typerror(L, 2, "table");
  lua_settop(L, 2);
  if (http_request::of(c) != nullptr) {
    lua_pushnil(L);
    lua_pushstring(L, busy_text);
    return 2;
  }
  request_values v;
  switch (m) {
    case method::head:
    case method::del:
      push_nils(L, 4);
      break;
    case method::get:
      read_range(L, &v);
      read_response_options(L, c, &v);
      push_nils(L, 2);
      break;
    case method::trace:
      read_response_options(L, c, &v);
      push_nils(L, 2);
      break;
    case method::post:
      read_content_options(L, c, &v);
      read_response_options(L, c, &v);
      read_request_options(L, c, &v);
      break;
    case method::put:
      read_content_options(L, c, &v);
      push_nils(L, 2);
      read_request_options(L, c, &v);
      break;
  }
  read_header_options(L, c, &v);
  if (v.refusal != nullptr) {
    lua_pushnil(L);
    lua_pushstring(L, v.refusal);
    return 2;
  }
  lua_pushcfunction(L, http_routine_entry);
  lua_pushcfunction(L, traceback_errfunc);
  lua_pushnil(L);
  luaL_checkstack(L, LUA_MINSTACK, "HTTP request");

  int32_t code = 0;
  status_t rc;
  bool raised, closed;
  const char *refusal;
  {
    http_request request(L, c);
    rc = call_operation(m, c, &v, &code);
    raised = request.raised;
    closed = request.close_requested;
    refusal = request.refusal;
  }
  if (closed) http_client_release(c);
  if (raised) {
    lua_pushvalue(L, slot_kept_error);
    lua_error(L);
  }
  if (refusal != nullptr || closed) {
    lua_pushnil(L);
    lua_pushstring(L, refusal != nullptr ? refusal : closed_text);
    return 2;
  }
  return push_outcome(L, c, rc, code);
}

}  // namespace

http_request::http_request(lua_State *L_, http_client_record *client_)
    : L(L_), client(client_), outer(innermost_request) {
  innermost_request = this;
}

http_request::~http_request() { innermost_request = outer; }

http_request *http_request::innermost() { return innermost_request; }

http_request *http_request::of(const http_client_record *client) {
  for (http_request *r = innermost_request; r != nullptr; r = r->outer)
    if (r->client == client) return r;
  return nullptr;
}

int vekhttp_head(lua_State *L) { return run_method(L, method::head); }
int vekhttp_get(lua_State *L) { return run_method(L, method::get); }
int vekhttp_post(lua_State *L) { return run_method(L, method::post); }
int vekhttp_put(lua_State *L) { return run_method(L, method::put); }
int vekhttp_delete(lua_State *L) { return run_method(L, method::del); }
int vekhttp_trace(lua_State *L) { return run_method(L, method::trace); }

}  // namespace vek
