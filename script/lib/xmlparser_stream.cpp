/*
 * xmlparser streams: script functions that open, read, close and resolve
 * the data the XML extension parses.  A stream keeps itself alive from
 * each open until its close, so that the extension never calls a freed
 * record; the functions run on the state of the running parse.
 */
#include <cstring>
#include <initializer_list>

#include "frame/globals.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/lib/encoding_names.h"
#include "script/lib/method_metatable.h"
#include "script/lib/xmlparser_call.h"
#include "script/script_messages.h"

namespace vek {

namespace {

/* Registry: a weak table from each stream record to its object. */
constexpr char known_streams_key[] = "vek.lua.xmlstream.known";

xml_stream_record *record(void *stream) { return static_cast<xml_stream_record *>(stream); }

void push_ref(lua_State *L, int32_t ref) { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }

struct stream_call {
  xml_stream_record *stream;
  const char *t1 = nullptr;
  uint32_t l1 = 0;
  const char *t2 = nullptr;
  uint32_t l2 = 0;
  uint32_t *encoding = nullptr;
  const char **data = nullptr;
  uint64_t *length = nullptr;
  void *resolved = nullptr;
};

}  // namespace

/* Takes the self reference again when the extension opens the stream. */
void keep_alive(lua_State *L, xml_stream_record *s, int index) {
  if (s->self_ref == LUA_NOREF || s->self_ref == LUA_REFNIL) {
    lua_pushvalue(L, index);
    s->self_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
}

namespace {

int close_work(lua_State *L, void *context) {
  xml_stream_record *s = static_cast<stream_call *>(context)->stream;
  if (s->closed) return status_ok;
  s->closed = 1;
  push_ref(L, s->close_ref);
  push_ref(L, s->state_ref);
  status_t status = call_script_function(L, 1, 0, "closeStream");
  luaL_unref(L, LUA_REGISTRYINDEX, s->self_ref);
  s->self_ref = LUA_NOREF;
  luaL_unref(L, LUA_REGISTRYINDEX, s->chunk_ref);
  s->chunk_ref = LUA_NOREF;
  return status;
}

/* Calls the function of a role with the state table and the call's two
 * texts, one result. */
status_t call_with_texts(lua_State *L, int32_t function_ref, const stream_call *c,
                         const char *name) {
  push_ref(L, function_ref);
  push_ref(L, c->stream->state_ref);
  lua_pushlstring(L, c->t1 ? c->t1 : "", c->t1 ? c->l1 : 0);
  lua_pushlstring(L, c->t2 ? c->t2 : "", c->t2 ? c->l2 : 0);
  return call_script_function(L, 3, 1, name);
}

int open_work(lua_State *L, void *context) {
  auto c = static_cast<stream_call *>(context);
  xml_stream_record *s = c->stream;
  status_t status = call_with_texts(L, s->open_ref, c, "openStream");
  if (status != status_ok) return status;
  if (lua_type(L, -1) == LUA_TSTRING && c->encoding != nullptr) {
    size_t length = 0;
    const char *name = lua_tolstring(L, -1, &length);
    *c->encoding = encoding_id_from_name(L, name, length);
  }
  lua_pop(L, 1);
  s->closed = 0;
  /* Reopened after a close: alive again while the extension holds it. */
  if (s->self_ref == LUA_NOREF) {
    lua_getfield(L, LUA_REGISTRYINDEX, known_streams_key);
    lua_pushlightuserdata(L, s);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1)) keep_alive(L, s, -1);
    lua_pop(L, 2);
  }
  return status_ok;
}

int read_work(lua_State *L, void *context) {
  auto c = static_cast<stream_call *>(context);
  xml_stream_record *s = c->stream;
  push_ref(L, s->read_ref);
  push_ref(L, s->state_ref);
  status_t status = call_script_function(L, 1, 1, "readStream");
  if (status != status_ok) return status;
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return status_stream_end;
  }
  if (!lua_isstring(L, -1)) {
    lua_pop(L, 1);
    lua_pushliteral(L, "");
  }
  size_t length = 0;
  const char *data = lua_tolstring(L, -1, &length);
  /* The chunk is kept as it stands, any length, until the next read. */
  luaL_unref(L, LUA_REGISTRYINDEX, s->chunk_ref);
  s->chunk_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  *c->data = data;
  *c->length = length;
  return status_ok;
}

int resolve_work(lua_State *L, void *context) {
  auto c = static_cast<stream_call *>(context);
  if (call_with_texts(L, c->stream->resolve_ref, c, "resolveStream") != status_ok) return status_ok;
  xml_stream_record *found = to_stream(L, -1);
  if (found != nullptr) keep_alive(L, found, -1);
  c->resolved = found;
  lua_pop(L, 1);
  return status_ok;
}

status_t stream_close(void *stream) {
  stream_call c{record(stream)};
  return run_dispatch(close_work, &c);
}

status_t stream_open(void *stream, const char *t1, uint32_t l1, const char *t2, uint32_t l2,
                     uint32_t *encoding) {
  stream_call c{record(stream), t1, l1, t2, l2, encoding};
  return run_dispatch(open_work, &c);
}

status_t stream_read(void *stream, const char **data, uint64_t *length) {
  if (data == nullptr || length == nullptr) return status_bad_request;
  *data = nullptr;
  *length = 0;
  stream_call c{record(stream)};
  c.data = data;
  c.length = length;
  return run_dispatch(read_work, &c);
}

void *stream_resolve(void *stream, const char *t1, uint32_t l1, const char *t2, uint32_t l2) {
  stream_call c{record(stream), t1, l1, t2, l2};
  return run_dispatch(resolve_work, &c) == status_ok ? c.resolved : nullptr;
}

int stream_gc(lua_State *L) {
  auto s = static_cast<xml_stream_record *>(lua_touserdata(L, 1));
  if (s == nullptr || s->state == nullptr) return 0;
  if (!s->closed) {
    s->closed = 1;
    push_ref(L, s->close_ref);
    push_ref(L, s->state_ref);
    lua_pushcfunction(L, traceback_errfunc);
    lua_insert(L, -3);
    if (lua_pcall(L, 1, 0, -3) == LUA_ERRRUN)
      report_script_error(L, state_environment(L), 1120, 11, "closeStream");
    lua_settop(L, 1);
  }
  for (int32_t ref : {s->state_ref, s->open_ref, s->close_ref, s->read_ref, s->resolve_ref,
                      s->chunk_ref})
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
  for (void *h : s->handles)
    if (h) host_free_callback(h);
  std::memset(static_cast<void *>(s), 0, sizeof *s);
  return 0;
}

int stream_tostring(lua_State *L) {
  auto s = static_cast<xml_stream_record *>(luaL_checkudata(L, 1, stream_meta));
  if (s->state != nullptr) {
    push_ref(L, s->state_ref);
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "__name");
      if (lua_isstring(L, -1)) {
        lua_tostring(L, -1);
        return 1;
      }
    }
  }
  lua_pushliteral(L, "XML stream");
  return 1;
}

int push_role(lua_State *L, int32_t xml_stream_record::*role) {
  auto s = static_cast<xml_stream_record *>(luaL_checkudata(L, 1, stream_meta));
  if (s->state == nullptr || s->*role == LUA_NOREF) lua_pushnil(L);
  else push_ref(L, s->*role);
  return 1;
}

int stream_getopen(lua_State *L) { return push_role(L, &xml_stream_record::open_ref); }
int stream_getread(lua_State *L) { return push_role(L, &xml_stream_record::read_ref); }
int stream_getclose(lua_State *L) { return push_role(L, &xml_stream_record::close_ref); }
int stream_getresolve(lua_State *L) { return push_role(L, &xml_stream_record::resolve_ref); }

constexpr luaL_Reg stream_methods[] = {
    {"__gc", stream_gc},
    {"__tostring", stream_tostring},
    {"getopenstream", stream_getopen},
    {"getreadstream", stream_getread},
    {"getclosestream", stream_getclose},
    {"getresolvestream", stream_getresolve},
    {nullptr, nullptr},
};

void make_handle(lua_State *L, void *routine, void **handle, void *env) {
  if (status_failed(host_make_callback(routine, handle, env, vek_module_handle)))
    luaL_error(L, "not enough memory");
}

}  // namespace

xml_stream_record *to_stream(lua_State *L, int index) {
  void *p = lua_touserdata(L, index);
  if (p == nullptr || !lua_getmetatable(L, index)) return nullptr;
  luaL_getmetatable(L, stream_meta);
  bool same = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  auto s = static_cast<xml_stream_record *>(p);
  return same && s->state != nullptr ? s : nullptr;
}

int stream_new(lua_State *L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  luaL_checktype(L, 3, LUA_TFUNCTION);
  luaL_checktype(L, 4, LUA_TFUNCTION);
  bool has_resolve = lua_gettop(L) > 4;
  if (has_resolve) luaL_checktype(L, 5, LUA_TFUNCTION);
  lua_settop(L, has_resolve ? 5 : 4);
  auto s = static_cast<xml_stream_record *>(lua_newuserdata(L, sizeof(xml_stream_record)));
  std::memset(static_cast<void *>(s), 0, sizeof *s);
  s->open_ref = s->close_ref = s->read_ref = s->resolve_ref = s->self_ref = s->state_ref =
      s->chunk_ref = LUA_NOREF;
  luaL_getmetatable(L, stream_meta);
  lua_setmetatable(L, -2);
  int self = lua_gettop(L);
  s->state = L;
  s->environment = state_environment(L);
  make_handle(L, reinterpret_cast<void *>(&stream_close), &s->handles[xml_stream_close], s->environment);
  make_handle(L, reinterpret_cast<void *>(&stream_open), &s->handles[xml_stream_open], s->environment);
  make_handle(L, reinterpret_cast<void *>(&stream_read), &s->handles[xml_stream_read], s->environment);
  lua_pushvalue(L, 1);
  s->state_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, 2);
  s->open_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, 3);
  s->close_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, 4);
  s->read_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  keep_alive(L, s, self);
  lua_getfield(L, LUA_REGISTRYINDEX, known_streams_key);
  lua_pushlightuserdata(L, s);
  lua_pushvalue(L, self);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  if (has_resolve) {
    lua_pushvalue(L, 5);
    s->resolve_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    make_handle(L, reinterpret_cast<void *>(&stream_resolve), &s->handles[xml_stream_resolve],
                s->environment);
  }
  lua_settop(L, self);
  return 1;
}

void open_stream_library(lua_State *L) {
  register_method_metatable(L, stream_meta, stream_methods);
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_setfield(L, LUA_REGISTRYINDEX, known_streams_key);
}

}  // namespace vek
