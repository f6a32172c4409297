/*
 * math.random and math.randomseed over the kernel's uniform generator.
 * The generator's state is the registry number "randseed", so each state
 * has its own sequence, starting from seed 1.
 */
#include <cmath>
#include <cstdint>

#include "frame/kernel_random.h"
#include "lauxlib.h"
#include "script/runtime/replaced_functions.h"

namespace vek {

namespace {

constexpr char seed_key[] = "randseed";
constexpr int32_t first_seed = 1;
constexpr int32_t random_range = 32767;

/* A number cut to a signed 32-bit integer: truncated towards zero, then
 * taken modulo 2^32.  Values beyond the 64-bit range (or not numbers at
 * all, which a script can store through debug.getregistry) give 0. */
int32_t seed_from_number(lua_Number n) {
  if (!(std::fabs(n) < 9.2e18)) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(n)));
}

int32_t stored_seed(lua_State *L) {
  lua_getfield(L, LUA_REGISTRYINDEX, seed_key);
  const int32_t seed = lua_isnil(L, -1) ? first_seed : seed_from_number(lua_tonumber(L, -1));
  lua_pop(L, 1);
  return seed;
}

void random_seed_store(lua_State *L, int32_t seed) {
  lua_pushnumber(L, seed);
  lua_setfield(L, LUA_REGISTRYINDEX, seed_key);
}

/* The next integer of the sequence, 0 to 32766. */
int32_t random_next(lua_State *L) {
  int32_t seed = stored_seed(L);
  const double u = kernel_random_uniform(&seed);
  random_seed_store(L, seed);
  return static_cast<int32_t>(u * random_range);
}

}  // namespace

int math_random(lua_State *L) {
  const lua_Number r =
      static_cast<lua_Number>(random_next(L) % random_range) / random_range;
  switch (lua_gettop(L)) {
    case 0:
      lua_pushnumber(L, r);
      break;
    case 1: {
      const lua_Integer upper = luaL_checkinteger(L, 1);
      luaL_argcheck(L, 1 <= upper, 1, "interval is empty");
      lua_pushnumber(L, std::floor(r * static_cast<lua_Number>(upper)) + 1);
      break;
    }
    case 2: {
      const lua_Integer lower = luaL_checkinteger(L, 1);
      const lua_Integer upper = luaL_checkinteger(L, 2);
      luaL_argcheck(L, lower <= upper, 2, "interval is empty");
      /* In floating point: upper - lower + 1 can exceed the integer range. */
      const lua_Number span =
          static_cast<lua_Number>(upper) - static_cast<lua_Number>(lower) + 1;
      lua_pushnumber(L, std::floor(r * span) + static_cast<lua_Number>(lower));
      break;
    }
    default:
      return luaL_error(L, "wrong number of arguments");
  }
  return 1;
}

int math_randomseed(lua_State *L) {
  const lua_Integer seed = luaL_checkinteger(L, 1);
  random_seed_store(L, static_cast<int32_t>(static_cast<uint32_t>(seed)));
  return 0;
}

}  // namespace vek
