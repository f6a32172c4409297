/*
 * The function of vekf.newfunction: checks its arguments against the
 * function's descriptor, builds the host's argument block and calls the
 * function's entry.
 */
#include <bit>
#include <cstring>

#include "host/item.h"
#include "host/services.h"
#include "lauxlib.h"
#include "script/lib/vekf_closures.h"
#include "script/script_messages.h"

namespace vek {

namespace {

constexpr int max_arguments = 10;
/* Room for a character result, and the most a character argument holds
 * (its length travels in 16 bits). */
constexpr uint16_t text_result_capacity = 32767;
constexpr size_t text_argument_limit = 65535;

/* The block, then the argument values: n doubles, n text descriptors. */
struct argument_area {
  function_argument_block *block;
  double *numbers;
  host_text_descriptor *texts;
};

argument_area new_argument_area(lua_State *L, int n) {
  const size_t head = function_argument_block_size(static_cast<size_t>(n));
  const size_t size = head + static_cast<size_t>(n) * (sizeof(double) + sizeof(host_text_descriptor));
  auto *bytes = static_cast<char *>(lua_newuserdata(L, size));
  std::memset(bytes, 0, size);
  argument_area a;
  a.block = reinterpret_cast<function_argument_block *>(bytes);
  a.numbers = reinterpret_cast<double *>(bytes + head);
  a.texts = reinterpret_cast<host_text_descriptor *>(bytes + head + static_cast<size_t>(n) * sizeof(double));
  return a;
}

void check_count(lua_State *L, const function_descriptor &d, int n) {
  if (n > max_arguments) luaL_error(L, "more than 10 arguments specified (got %d)", n);
  if (n < d.min_arguments || n > d.max_arguments) {
    if (d.min_arguments == d.max_arguments)
      luaL_error(L, "wrong number of arguments (expected %d, got %d)", static_cast<int>(d.min_arguments), n);
    luaL_error(L, "wrong number of arguments (expected %d to %d, got %d)", static_cast<int>(d.min_arguments),
               static_cast<int>(d.max_arguments), n);
  }
  if ((d.flags & function_flag_even_count) && n % 2 != 0)
    luaL_argerror(L, n, "function must have an even number of arguments");
  if ((d.flags & function_flag_odd_count) && n % 2 == 0)
    luaL_argerror(L, n, "function must have an odd number of arguments");
}

void place_argument(lua_State *L, const function_descriptor &d, const argument_area &a, int i) {
  function_argument_entry &e = a.block->arguments[i - 1];
  if (function_argument_numeric(d.type_mask, i)) {
    double &value = a.numbers[i - 1];
    if (lua_isnil(L, i)) value = std::bit_cast<double>(missing_double_bits);
    else if (!lua_isnumber(L, i)) luaL_argerror(L, i, "expecting number");
    else value = lua_tonumber(L, i);
    e.kind = function_kind_numeric;
    e.value = &value;
  } else {
    host_text_descriptor &t = a.texts[i - 1];
    if (lua_isnil(L, i) && (d.flags & function_flag_nil_as_empty)) {
      t = host_text_descriptor{};
    } else {
      if (lua_type(L, i) != LUA_TSTRING) luaL_argerror(L, i, "expecting string");
      size_t length = 0;
      const char *text = lua_tolstring(L, i, &length);
      if (length > text_argument_limit) luaL_argerror(L, i, "string longer than 65535 bytes");
      t.capacity = t.length = static_cast<uint16_t>(length);
      t.text = const_cast<char *>(text);
    }
    e.kind = function_kind_character;
    e.value = &t;
  }
  if (d.flags & function_flag_kind_bit4) e.kind = static_cast<uint8_t>(e.kind + function_kind_bit4);
}

/* What the entry receives first: the block, or under its flags the first
 * argument's value or text pointer (null when there is no argument). */
void *first_argument(const function_descriptor &d, const argument_area &a, int n) {
  if (!(d.flags & (function_flag_pass_value | function_flag_pass_text))) return a.block;
  if (n < 1) return nullptr;
  const function_argument_entry &e = a.block->arguments[0];
  if ((d.flags & function_flag_pass_value) || function_argument_numeric(d.type_mask, 1)) return e.value;
  return static_cast<host_text_descriptor *>(e.value)->text;
}

}  // namespace

int vekf_function_closure(lua_State *L) {
  void *env = state_environment(L);
  const uint32_t id = *static_cast<const uint32_t *>(lua_touserdata(L, lua_upvalueindex(1)));
  const function_descriptor d = *static_cast<const function_descriptor *>(lua_touserdata(L, lua_upvalueindex(2)));

  host_function *entry = nullptr;
  status_t status = host_function_entry(env, id, &entry);
  if (status < 0) raise_host_message(L, env, status);
  if (entry == nullptr) luaL_error(L, "the host gave no entry for the function");

  const int n = lua_gettop(L);
  check_count(L, d, n);
  argument_area a = new_argument_area(L, n);
  for (int i = 1; i <= n; ++i) place_argument(L, d, a, i);
  a.block->environment = env;
  a.block->one = 1;
  a.block->zero = 0;
  a.block->count = static_cast<uint32_t>(n);

  const bool text_result = (d.flags & function_flag_char_result) != 0;
  double number = 0;
  host_text_descriptor result{};
  if (text_result) {
    result.capacity = result.length = text_result_capacity;
    result.text = static_cast<char *>(lua_newuserdata(L, text_result_capacity));
  }

  status = entry(first_argument(d, a, n), text_result ? static_cast<void *>(&result) : &number);
  if (status > 0) host_report_rc(env, status);
  if (status < 0) raise_host_message(L, env, status);

  if (text_result) {
    const size_t length = result.length > text_result_capacity ? text_result_capacity : result.length;
    lua_pushlstring(L, result.text, length);
  } else {
    lua_pushnumber(L, number);
  }
  return 1;
}

}  // namespace vek
