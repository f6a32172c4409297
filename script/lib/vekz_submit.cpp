/*
 * vekz.submit: hands code to the host and runs it, optionally showing each
 * line the host runs to a script function.
 *
 * While a submission with a callback runs, its record lies on the C stack
 * of submit and its address is kept as host session data, where the line
 * callback finds it.  A submission always ends the way it began: the host's
 * line handler reinstalled, the session data given back to the submission
 * around it (a nested submit runs inside the callback of another), the
 * callback handle released, whether the run succeeded or not.
 */
#include <cstring>

#include "frame/globals.h"
#include "host/services.h"
#include "host/submit.h"
#include "lauxlib.h"
#include "script/lib/vekz_functions.h"
#include "script/script_codes.h"
#include "script/script_messages.h"
#include "script/script_protect.h"

namespace vek {

namespace {

constexpr char session_key[] = "vekzsubmit.lua_State";
constexpr int32_t session_key_length = sizeof session_key - 1;
static_assert(session_key_length == 20);
constexpr int32_t data_mode_set = 1;
constexpr int32_t data_mode_get = 2;
constexpr int32_t submit_line_limit = 1024;

struct submit_session {
  lua_State *L;
  submit_line_handler callback_handler;   /* routes lines to the script function */
  submit_line_handler saved_handler;      /* the host's, from before the submit */
  int function_ref;                       /* the script function, in the registry */
  void *outer;                            /* the session data this submit replaced */
};

/* One call of the script function with a line, under its own protected
 * call; status receives the outcome as a host status. */
struct line_call {
  submit_session *session;
  void *env;
  const char *line;
  int32_t length;
  status_t status;
};

int call_script_function(lua_State *L, void *context) {
  auto *call = static_cast<line_call *>(context);
  lua_pushcfunction(L, traceback_errfunc);
  int handler = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, call->session->function_ref);
  lua_pushlstring(L, call->line, static_cast<size_t>(call->length));
  int rc = lua_pcall(L, 1, 0, handler);
  if (rc == 0)
    call->status = status_ok;
  else if (rc == LUA_ERRRUN)
    call->status = report_script_error(L, call->env, message_script_error, 0, nullptr);
  else
    call->status = script_lua_status(rc);
  return 0;
}

/* The host's call for each line of the running submission. */
status_t submit_line_callback(void *env, const char *line, int32_t length) {
  void *data = nullptr;
  status_t status = host_session_data_get(session_key, session_key_length, &data, data_mode_get);
  if (status_failed(status)) return status;
  auto *session = static_cast<submit_session *>(data);

  /* Code the script function submits runs the host's own way. */
  host_submit_set(&session->saved_handler, submit_field_line_handler);

  lua_State *L = session->L;
  line_call call{session, env, line, length, status_ok};
  int top = lua_gettop(L);
  int rc = script_protected(L, call_script_function, &call, 0, 0);
  if (rc != 0) call.status = script_lua_status(rc);
  lua_settop(L, top);

  if (!status_failed(call.status)) {
    host_submit_set(&session->callback_handler, submit_field_line_handler);
    return status_ok;
  }
  /* The callback stays out for the rest of this submission. */
  host_report_rc(env, call.status);
  return call.status;
}

/* Installs the script function as the line handler.  On failure nothing is
 * left behind and the status is returned. */
status_t begin_with_callback(void *env, submit_session &s) {
  status_t status = host_submit_begin(&s.saved_handler);
  if (status_failed(status)) return status;
  status = host_make_callback(reinterpret_cast<void *>(&submit_line_callback),
                              &s.callback_handler.callback, env, vek_module_handle);
  if (status_failed(status)) return status;
  if (status_failed(host_session_data_get(session_key, session_key_length, &s.outer,
                                          data_mode_get)))
    s.outer = nullptr;
  status = host_session_data_set(session_key, session_key_length, &s, data_mode_set);
  if (status_failed(status)) {
    host_free_callback(s.callback_handler.callback);
    s.callback_handler.callback = nullptr;
    return status;
  }
  host_submit_set(&s.callback_handler, submit_field_line_handler);
  return status_ok;
}

/* Undoes begin_with_callback: the host's handler back, the session data
 * back to the submission around this one, the handle released. */
void end_with_callback(submit_session &s) {
  host_submit_set(&s.saved_handler, submit_field_line_handler);
  host_session_data_set(session_key, session_key_length, s.outer, data_mode_set);
  host_free_callback(s.callback_handler.callback);
  s.callback_handler.callback = nullptr;
}

/* Hands the code to the host and queues it. */
status_t queue_code(const char *code, size_t length) {
  submit_buffer *buffer = nullptr;
  status_t status = host_submit_line(code, static_cast<int32_t>(length), &buffer);
  if (status_failed(status)) return status;
  *buffer->line_limit = submit_line_limit;
  return host_submit_buffer(buffer);
}

}  // namespace

int vekz_submit(lua_State *L) {
  size_t length = 0;
  const char *code = luaL_checklstring(L, 1, &length);
  if (length > INT32_MAX) return luaL_argerror(L, 1, "code too long");
  bool run = lua_isnoneornil(L, 2) ? true : lua_toboolean(L, 2) != 0;
  bool with_callback = run && !lua_isnoneornil(L, 3);
  void *env = state_environment(L);

  submit_session s{L, {}, {}, LUA_NOREF, nullptr};
  if (with_callback) {
    luaL_checktype(L, 3, LUA_TFUNCTION);
    lua_pushvalue(L, 3);
    s.function_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    status_t status = begin_with_callback(env, s);
    if (status_failed(status)) {
      luaL_unref(L, LUA_REGISTRYINDEX, s.function_ref);
      raise_host_message(L, env, status);
    }
  }

  /* From here to the end no Lua error is raised, so the submission is
   * always ended and the callback always released. */
  status_t status = length > 0 ? queue_code(code, length) : status_ok;
  if (!status_failed(status) && run) status = host_submit_run(0);
  int32_t result = 0;
  if (with_callback) end_with_callback(s);
  if (run) result = host_submit_end();

  if (with_callback) luaL_unref(L, LUA_REGISTRYINDEX, s.function_ref);
  if (status_failed(status)) raise_host_message(L, env, status);
  lua_pushinteger(L, run ? result : 0);
  return 1;
}

}  // namespace vek
