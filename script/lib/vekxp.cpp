/*
 * The library vekxp: formatted log lines and texts through the host's own
 * formatter, and catalogued messages of catalogue 926.  Bad arguments are
 * never script errors: the library issues a message of catalogue 926 and
 * returns nil.  The host services are variadic; their argument lists are
 * built at run time and made with the typed-argument call.
 */
#include "script/lib/vekxp.h"

#include <cmath>
#include <cstring>
#include <string>

#include "frame/typed_call.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/lib/vekxp_format_check.h"
#include "script/script_messages.h"

namespace vek {

namespace {

constexpr int32_t catalogue = 926;
constexpr int max_arguments = 10;
constexpr int32_t buffer_size = 256;

/* Messages the library issues itself. */
enum message : int32_t {
  message_too_many_arguments = 4,
  message_at_sign_item = 5,
  message_format_not_string = 6,
  message_catalogue_number = 7,
  message_first_not_nil = 8,
  message_long_long_item = 9,
  message_number_not_number = 14,
};

/* A 64-bit integer passed as it is (any code the call does not name). */
constexpr uint32_t typed_word = 8;

void issue(void *env, int32_t number) { host_issue_message(env, catalogue, number, 0); }

void issue(void *env, const vekxp_check &check) {
  const std::string *s = check.inserts;
  switch (check.insert_count) {
    case 1:
      host_issue_message(env, catalogue, check.message, 1, int64_t(s[0].size()), s[0].c_str());
      break;
    case 3:
      host_issue_message(env, catalogue, check.message, 3, int64_t(s[0].size()), s[0].c_str(),
                         int64_t(s[1].size()), s[1].c_str(), int64_t(s[2].size()), s[2].c_str());
      break;
    case 4:
      host_issue_message(env, catalogue, check.message, 4, int64_t(s[0].size()), s[0].c_str(),
                         int64_t(s[1].size()), s[1].c_str(), int64_t(s[2].size()), s[2].c_str(),
                         int64_t(s[3].size()), s[3].c_str());
      break;
    default:
      host_issue_message(env, catalogue, check.message, 0);
      break;
  }
}

/* Toward zero, kept within 32 bits (a NaN gives 0). */
int32_t to_integer(lua_Number n) {
  if (std::isnan(n)) return 0;
  if (n >= 2147483647.0) return INT32_MAX;
  if (n <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(n);
}

/* Arguments first..last as the library passes them: numbers as integers,
 * anything else as the text of the global tostring, which stays on the
 * stack until the call is over. */
int convert_arguments(lua_State *L, int first, int last, vekxp_value *values) {
  int count = 0;
  for (int i = first; i <= last; ++i) {
    vekxp_value &v = values[count++];
    if (lua_type(L, i) == LUA_TNUMBER) {
      v = vekxp_value{true, to_integer(lua_tonumber(L, i)), nullptr, 0};
      continue;
    }
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    size_t length = 0;
    const char *text = lua_tolstring(L, -1, &length);
    v = vekxp_value{false, 0, text, text ? length : 0};
  }
  return count;
}

/* A typed call in a zero-filled userdata: the record, its arguments, and
 * a word for each argument's value. */
class call_builder {
 public:
  call_builder(lua_State *L, void *function, uint32_t result_type, int capacity) : capacity_(capacity) {
    const size_t size = typed_call_size(static_cast<size_t>(capacity)) + static_cast<size_t>(capacity) * 8;
    auto *bytes = static_cast<char *>(lua_newuserdata(L, size));
    std::memset(bytes, 0, size);
    call_ = reinterpret_cast<typed_call *>(bytes);
    words_ = reinterpret_cast<uint64_t *>(bytes + typed_call_size(static_cast<size_t>(capacity)));
    call_->function = function;
    call_->result_type = result_type;
  }

  void pointer(const void *p) { add(typed_pointer, reinterpret_cast<uint64_t>(p)); }
  void text(const char *t) { add(typed_text, reinterpret_cast<uint64_t>(t)); }
  void integer(int32_t v) { add(typed_int32, static_cast<uint32_t>(v)); }
  void word(int64_t v) { add(typed_word, static_cast<uint64_t>(v)); }
  void value(const vekxp_value &v) {
    if (!v.is_integer) text(v.text);
    else if (v.wide) word(v.integer);
    else integer(v.integer);
  }

  /* The call's integer result, or -1 when it could not be made. */
  int64_t make() {
    if (kernel_call_typed(call_) != status_ok) return -1;
    return static_cast<int64_t>(call_->result);
  }

 private:
  void add(uint32_t type, uint64_t value) {
    if (static_cast<int>(call_->argument_count) >= capacity_) return;
    const uint32_t i = call_->argument_count++;
    words_[i] = value;
    typed_argument &a = typed_call_arguments(call_)[i];
    a.type = type;
    a.value = &words_[i];
  }

  typed_call *call_;
  uint64_t *words_;
  int capacity_;
};

/* The common start: the environment and the arguments taken (at most 10). */
int arguments_taken(lua_State *L, void *env) {
  int n = lua_gettop(L);
  if (n > max_arguments) {
    host_issue_message(env, catalogue, message_too_many_arguments, 1, int64_t{2}, "10");
    lua_settop(L, max_arguments);
    n = max_arguments;
  }
  return n;
}

/* The checks of the format's own text: %ll items and '@' items. */
bool format_text_allowed(void *env, const char *format, size_t length) {
  const char *percent = static_cast<const char *>(std::memchr(format, '%', length));
  if (percent == nullptr) return true;
  bool in_conversion = false;
  for (size_t i = static_cast<size_t>(percent - format); i < length; ++i) {
    const char c = format[i];
    if (c == '%') {
      in_conversion = true;
      if (length - i - 1 >= 2 && format[i + 1] == 'l' && format[i + 2] == 'l') {
        issue(env, message_long_long_item);
        return false;
      }
    } else if (c == ' ') {
      in_conversion = false;
    } else if (c == '@' && in_conversion && i + 1 < length &&
               std::strchr("*dils", format[i + 1]) != nullptr && format[i + 1] != '\0') {
      issue(env, message_at_sign_item);
      return false;
    }
  }
  return true;
}

/* The text of a buffer the host filled, or nil for none. */
int push_buffer_text(lua_State *L, char *buffer, int64_t length) {
  if (length <= 0) {
    lua_pushnil(L);
    return 1;
  }
  if (length > buffer_size - 1) length = buffer_size - 1;
  buffer[length] = '\0';
  lua_pushlstring(L, buffer, static_cast<size_t>(length));
  return 1;
}

/* logf and getf. */
int formatted(lua_State *L, bool to_buffer) {
  void *env = state_environment(L);
  const int n = arguments_taken(L, env);
  if (lua_type(L, 1) != LUA_TSTRING) {
    issue(env, message_format_not_string);
    lua_pushnil(L);
    return 1;
  }
  lua_getglobal(L, "tostring");
  lua_pushvalue(L, 1);
  lua_call(L, 1, 1);
  size_t format_length = 0;
  const char *format = lua_tolstring(L, -1, &format_length);
  if (format == nullptr || !format_text_allowed(env, format, format_length)) {
    lua_pushnil(L);
    return 1;
  }

  vekxp_value values[vekxp_max_values];
  const int count = convert_arguments(L, 2, n, values);
  vekxp_check check = check_vekxp_format(format, values, count, 2);
  if (check.message != 0) {
    issue(env, check);
    lua_pushnil(L);
    return 1;
  }

  char *buffer = nullptr;
  if (to_buffer) {
    buffer = static_cast<char *>(lua_newuserdata(L, buffer_size));
    std::memset(buffer, 0, buffer_size);
  }
  call_builder call(L, to_buffer ? reinterpret_cast<void *>(&host_format_to_buffer)
                                 : reinterpret_cast<void *>(&host_log_printf),
                    to_buffer ? uint32_t{typed_int32} : uint32_t{0}, 4 + count);
  call.pointer(env);
  if (to_buffer) {
    call.pointer(buffer);
    call.integer(buffer_size);
  }
  call.text(format);
  for (int i = 0; i < count; ++i) call.value(values[i]);
  const int64_t result = call.make();
  if (!to_buffer) {
    lua_pushnil(L);
    return 1;
  }
  return push_buffer_text(L, buffer, static_cast<int32_t>(result));
}

/*
 * logfmsg and getfmsg.  The host's catalogue services take the message
 * number, a count and the inserts as (length, text) pairs; a number among
 * the inserts is passed as the text of its integer.
 */
int catalogued(lua_State *L, bool to_buffer) {
  void *env = state_environment(L);
  const int n = arguments_taken(L, env);
  if (lua_type(L, 1) == LUA_TNUMBER) {
    issue(env, message_catalogue_number);
    lua_pushnil(L);
    return 1;
  }
  if (lua_type(L, 1) != LUA_TNIL) {
    issue(env, message_first_not_nil);
    lua_pushnil(L);
    return 1;
  }
  if (lua_type(L, 2) != LUA_TNUMBER) {
    issue(env, message_number_not_number);
    lua_pushnil(L);
    return 1;
  }
  const int32_t number = to_integer(lua_tonumber(L, 2));

  vekxp_value values[vekxp_max_values];
  const int count = convert_arguments(L, 3, n, values);
  /* Integers become texts, kept on the stack with the others. */
  for (int i = 0; i < count; ++i) {
    if (!values[i].is_integer) continue;
    lua_pushfstring(L, "%d", static_cast<int>(values[i].integer));
    values[i].text = lua_tolstring(L, -1, &values[i].length);
  }

  char *buffer = nullptr;
  if (to_buffer) {
    buffer = static_cast<char *>(lua_newuserdata(L, buffer_size));
    std::memset(buffer, 0, buffer_size);
  }
  call_builder call(L, to_buffer ? reinterpret_cast<void *>(&host_format_message_to_buffer)
                                 : reinterpret_cast<void *>(&host_log_catalogue_message),
                    to_buffer ? uint32_t{typed_int32} : uint32_t{0}, 6 + 2 * count);
  call.pointer(env);
  if (to_buffer) {
    call.pointer(buffer);
    call.integer(buffer_size);
  }
  call.integer(catalogue);
  call.integer(number);
  call.integer(count);
  for (int i = 0; i < count; ++i) {
    call.word(static_cast<int64_t>(values[i].text ? values[i].length : 0));
    call.text(values[i].text);
  }
  const int64_t result = call.make();
  if (!to_buffer) {
    lua_pushnil(L);
    return 1;
  }
  return push_buffer_text(L, buffer, static_cast<int32_t>(result));
}

int vekxp_logf(lua_State *L) { return formatted(L, false); }
int vekxp_getf(lua_State *L) { return formatted(L, true); }
int vekxp_logfmsg(lua_State *L) { return catalogued(L, false); }
int vekxp_getfmsg(lua_State *L) { return catalogued(L, true); }

const luaL_Reg functions[] = {
    {"logf", vekxp_logf},
    {"logfmsg", vekxp_logfmsg},
    {"getf", vekxp_getf},
    {"getfmsg", vekxp_getfmsg},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_vekxp(lua_State *L) {
  luaL_register(L, "vekxp", functions);
  return 1;
}

}  // namespace vek
