/*
 * vekhttp: create with its options, close, collection and the name of a
 * client, and the library's opener.
 */
#include "script/lib/vekhttp.h"

#include <cstring>

#include "frame/globals.h"
#include "frame/journal_routing.h"
#include "host/handle_services.h"
#include "host/journal.h"
#include "host/services.h"
#include "host/xml.h"
#include "lauxlib.h"
#include "script/lib/flag_list.h"
#include "script/lib/http_wait.h"
#include "script/lib/method_metatable.h"
#include "script/lib/vekhttp_client.h"
#include "script/lib/vekhttp_routines.h"
#include "script/script_messages.h"

namespace vek {

namespace {

constexpr char journal_name[] = "HTTP Client Journal";
constexpr char pool_name[] = "vekhtlua pool";

void *host_handle_slot(size_t slot) { return static_cast<void **>(vek_host_handle)[slot]; }

/* A counted text from a string or number value at index; empty otherwise. */
void option_text(lua_State *L, int index, const char **text, uint64_t *length) {
  *text = nullptr;
  *length = 0;
  if (!lua_isstring(L, index)) return;
  size_t n = 0;
  *text = lua_tolstring(L, index, &n);
  *length = n;
}

void read_text_option(lua_State *L, const char *field, const char **text, uint64_t *length) {
  lua_getfield(L, 2, field);
  option_text(L, -1, text, length);
  /* The text stays alive in the options table while create runs. */
  lua_pop(L, 1);
}

/* The proxy URL made from proxyhost and proxyport, in the client's pool. */
void compose_proxy_url(lua_State *L, http_client_record *c, http_client_options *options,
                       int64_t port) {
  size_t host_length = 0;
  const char *host = lua_tolstring(L, -1, &host_length);
  uri_components components{};
  components.encoding = session_encoding_id();
  components.scheme = options->url_length > 6 &&
                              host_compare_nocase(options->url, "https:", 6) == 0
                          ? uri_scheme_https
                          : uri_scheme_http;
  components.host = host;
  components.host_length = host_length;
  components.port = static_cast<uint16_t>(port & 0xFFFF);
  auto load = reinterpret_cast<handle_load_extension_fn>(host_handle_slot(handle_load_extension));
  c->uri_extension = load(vek_host_handle, uri_extension_name, uri_extension_name_length, c->journal);
  if (c->uri_extension == nullptr) {
    route_journal(c, status_ok);
    raise_host_message(L, c->environment, status_uri_extension_failed);
  }
  void *uri = interface_call<void *>(c->uri_extension, uri_ext_make_uri,
                                     static_cast<const uri_components *>(&components), c->journal);
  if (uri == nullptr) raise_host_message(L, c->environment, status_out_of_memory);
  char *text = nullptr;
  uint64_t length = 0;
  status_t status = interface_call<status_t>(uri, uri_to_text, c->pool, session_encoding_id(),
                                             &text, &length);
  /* The URI object is not kept: its text lies in the pool. */
  interface_call<void>(uri, uri_release);
  if (status != status_ok || text == nullptr) raise_host_message(L, c->environment, status_out_of_memory);
  options->proxy_url = text;
  options->proxy_url_length = length;
}

void read_options(lua_State *L, http_client_record *c, http_client_options *options) {
  read_text_option(L, "proxyurl", &options->proxy_url, &options->proxy_url_length);
  read_text_option(L, "username", &options->user, &options->user_length);
  read_text_option(L, "password", &options->password, &options->password_length);
  lua_getfield(L, 2, "proxyport");
  const int64_t port = lua_tointeger(L, -1);
  lua_pop(L, 1);
  read_text_option(L, "proxyusername", &options->proxy_user, &options->proxy_user_length);
  read_text_option(L, "proxypassword", &options->proxy_password, &options->proxy_password_length);
  lua_getfield(L, 2, "proxyhost");
  if (lua_isstring(L, -1)) compose_proxy_url(L, c, options, port);
  lua_pop(L, 1);
  lua_getfield(L, 2, "flags");
  if (lua_isstring(L, -1)) {
    size_t length = 0;
    const char *flags = lua_tolstring(L, -1, &length);
    options->flags = flag_list_parse(L, flags, length);
  }
  lua_pop(L, 1);
  lua_getfield(L, 2, "tokenauth");
  options->token_authentication = lua_toboolean(L, -1) ? 1 : 0;
  lua_pop(L, 1);
}

void make_handles(lua_State *L, http_client_record *c) {
  for (size_t i = 0; i < http_handle_count; ++i) {
    status_t status = host_make_callback(http_routine_entries[i], &c->handles[i], c->environment,
                                         vek_module_handle);
    if (status_failed(status)) raise_host_message(L, c->environment, status);
  }
}

void make_converters(lua_State *L, http_client_record *c) {
  void *services = host_handle_slot(handle_nls_services);
  status_t status = interface_call<status_t>(services, nls_encoding_services,
                                             int64_t{encoding_utf16le}, int64_t{0},
                                             &c->utf16_services);
  if (status != status_ok || c->utf16_services == nullptr) {
    c->utf16_services = nullptr;
    route_journal(c, status != status_ok ? status : status_http_utf16_services_failed);
    raise_host_message(L, c->environment, status_http_utf16_services_failed);
  }
  c->header_transcoder = make_header_transcoder(services, c->journal);
  if (c->header_transcoder == nullptr) {
    route_journal(c, status_ok);
    raise_host_message(L, c->environment, status_http_conversion_failed);
  }
}

int client_create(lua_State *L) {
  const char *name = luaL_optstring(L, 3, http_default_client_name);
  const int arguments = lua_gettop(L);
  auto c = static_cast<http_client_record *>(lua_newuserdata(L, sizeof(http_client_record)));
  std::memset(static_cast<void *>(c), 0, sizeof *c);
  luaL_getmetatable(L, http_client_metatable);
  lua_setmetatable(L, -2);
  const int self = lua_gettop(L);

  c->environment = state_environment(L);
  std::strncpy(c->name, name, http_client_name_capacity);
  c->name[http_client_name_capacity] = '\0';

  c->journal_context = host_journal_context(1);
  journal_parameters parameters{c->journal_context, {}};
  auto create_journal = reinterpret_cast<handle_create_journal_fn>(host_handle_slot(handle_create_journal));
  c->journal = create_journal(vek_host_handle, &parameters, nullptr, journal_name);
  if (c->journal == nullptr) raise_host_message(L, c->environment, status_journal_failed);

  auto load = reinterpret_cast<handle_load_extension_fn>(host_handle_slot(handle_load_extension));
  c->extension = load(vek_host_handle, http_extension_name, http_extension_name_length, c->journal);
  if (c->extension == nullptr) {
    route_journal(c, status_ok);
    raise_host_message(L, c->environment, status_http_extension_failed);
  }
  named_pool_parameters pool_parameters{named_pool_kind, 0, {}};
  auto create_pool = reinterpret_cast<handle_create_pool_fn>(host_handle_slot(handle_create_pool));
  c->pool = create_pool(vek_host_handle, &pool_parameters, c->journal, pool_name);
  if (c->pool == nullptr) {
    route_journal(c, status_ok);
    raise_host_message(L, c->environment, status_http_pool_failed);
  }

  http_client_options options{};
  status_t status = http_wait_record_init(&c->wait);
  if (status != status_ok) raise_host_message(L, c->environment, status);
  c->wait_set = 1;
  option_text(L, 1, &options.url, &options.url_length);
  options.wait = &c->wait;
  options.encoding = session_encoding_id();
  options.flags = http_default_flags;
  if (arguments >= 2) {
    if (!lua_istable(L, 2)) luaL_typerror(L, 2, "table");
    read_options(L, c, &options);
  }
  make_handles(L, c);
  make_converters(L, c);

  c->instance = interface_call<void *>(c->extension, http_ext_create_client,
                                       static_cast<const http_client_options *>(&options),
                                       c->journal, static_cast<const char *>(c->name));
  if (c->instance == nullptr) {
    route_journal(c, status_ok);
    raise_host_message(L, c->environment, status_http_client_failed);
  }
  lua_settop(L, self);
  return 1;
}

int client_close(lua_State *L) {
  auto c = static_cast<http_client_record *>(luaL_checkudata(L, 1, http_client_metatable));
  if (http_request *running = http_request::of(c)) {
    /* Inside one of the client's own callbacks: its request stops, and the
     * client is released once the method has returned. */
    running->close_requested = true;
    lua_pushnil(L);
    lua_pushliteral(L, "HTTP client closes when its running request returns");
    return 2;
  }
  http_client_release(c);
  lua_pushnil(L);
  return 1;
}

int client_gc(lua_State *L) {
  auto c = static_cast<http_client_record *>(lua_touserdata(L, 1));
  if (c != nullptr && http_request::of(c) == nullptr) http_client_release(c);
  return 0;
}

int client_tostring(lua_State *L) {
  auto c = static_cast<http_client_record *>(luaL_checkudata(L, 1, http_client_metatable));
  lua_pushstring(L, c->name);
  return 1;
}

const luaL_Reg client_methods[] = {
    {"__gc", client_gc},         {"__tostring", client_tostring}, {"close", client_close},
    {"delete", vekhttp_delete},  {"get", vekhttp_get},            {"head", vekhttp_head},
    {"post", vekhttp_post},      {"put", vekhttp_put},            {"trace", vekhttp_trace},
    {nullptr, nullptr},
};

const luaL_Reg library_functions[] = {
    {"create", client_create},
    {nullptr, nullptr},
};

}  // namespace

void route_journal(http_client_record *client, status_t status) {
  if (client->journal == nullptr) return;
  if (status != status_ok) kernel_journal_add_status(client->journal, 4, status);
  journal_dump_to_log(client->environment, client->journal, sink_flag_lines);
}

http_client_record *check_client(lua_State *L, int index) {
  auto c = static_cast<http_client_record *>(luaL_checkudata(L, index, http_client_metatable));
  if (c->extension == nullptr) luaL_argerror(L, index, "HTTP Client extension destroyed");
  if (c->instance == nullptr) luaL_argerror(L, index, "client instance destroyed");
  return c;
}

void http_client_release(http_client_record *c) {
  /* The instance goes first: it uses the journal, the pool and the wait
   * record until its release. */
  if (c->instance != nullptr) interface_call<void>(c->instance, http_instance_release);
  c->instance = nullptr;
  const http_callback_handle order[] = {http_handle_response,   http_handle_request,
                                        http_handle_request_text, http_handle_header_out,
                                        http_handle_header_in,  http_handle_header_in_text};
  for (http_callback_handle h : order)
    if (c->handles[h] != nullptr) host_free_callback(c->handles[h]);
  if (c->wait_set) http_wait_record_release(&c->wait);
  void *const objects[] = {c->journal, c->journal_context, c->pool, c->utf16_services,
                           c->header_transcoder, c->uri_extension, c->extension};
  for (void *object : objects)
    if (object != nullptr) interface_call<void>(object, interface_release_slot);
  std::memset(static_cast<void *>(c), 0, sizeof *c);
}

int luaopen_vekhttp(lua_State *L) {
  register_method_metatable(L, http_client_metatable, client_methods);
  luaL_register(L, "vekhttp", library_functions);
  return 1;
}

}  // namespace vek
