// math.random and math.randomseed: the kernel generator's sequence through
// the registry seed "randseed", one sequence per state.
#include <string>

#include "tests/lua_build/runtime/lua_runtime_fixture.h"

namespace {

using vektest::LuaRuntime;

class Random : public LuaRuntime {
 protected:
  std::string draws(const char *call, int count) {
    return run(std::string("local t = {} for i = 1, ") + std::to_string(count) +
               " do t[i] = " + call + " end return table.concat(t, ' ')");
  }
};

TEST_F(Random, StartsFromSeedOne) {
  EXPECT_EQ(run("return debug.getregistry().randseed"), "nil");
  EXPECT_EQ(draws("math.random(10)", 5), "2 10 4 3 10");
  EXPECT_EQ(run("return debug.getregistry().randseed ~= nil"), "true");
}

// The first draw from seed 1: the generator gives 397204094 / (2^31 - 1),
// which is 6060 of 32767.
TEST_F(Random, ScalesTheDrawToTheInterval) {
  const char *first_draws[][2] = {
      {"math.random()", "0.18494216742454"},
      {"math.random(1)", "1"},
      {"math.random(100)", "19"},
      {"math.random(5, 5)", "5"},
      {"math.random(-10, 10)", "-7"},
      {"math.random(0, 2^40)", "203346063549"},
  };
  for (auto &d : first_draws) {
    run("debug.getregistry().randseed = nil");
    EXPECT_EQ(run(std::string("return ") + d[0]), d[1]) << d[0];
  }
}

TEST_F(Random, EachStateHasItsOwnSequence) {
  const std::string first = draws("math.random(1000)", 8);
  lua_State *other = vektest::new_script_state(environment());
  EXPECT_EQ(run(other, "local t = {} for i = 1, 8 do t[i] = math.random(1000) end "
                       "return table.concat(t, ' ')"),
            first);
  lua_close(other);
}

TEST_F(Random, SeedZeroStaysAtZero) {
  EXPECT_EQ(run("return math.randomseed(0)"), "");
  EXPECT_EQ(draws("math.random()", 3), "0 0 0");
  EXPECT_EQ(draws("math.random(6)", 3), "1 1 1");
  EXPECT_EQ(run("return debug.getregistry().randseed"), "0");
}

TEST_F(Random, SeedIsCutToThirtyTwoBits) {
  const std::string from_one = draws("math.random(1000)", 4);
  run("math.randomseed(2^32 + 1)");
  EXPECT_EQ(run("return debug.getregistry().randseed"), "1");
  EXPECT_EQ(draws("math.random(1000)", 4), from_one);
  run("math.randomseed(-5)");
  EXPECT_EQ(run("return debug.getregistry().randseed"), "-5");
  run("math.randomseed(2^31)");
  EXPECT_EQ(run("return debug.getregistry().randseed"), "-2147483648");
  // A seed a script stored itself is taken as a 32-bit integer too.
  run("debug.getregistry().randseed = 1e300");
  EXPECT_EQ(run("return math.random(), debug.getregistry().randseed"), "0|0");
  run("debug.getregistry().randseed = 1.75");
  EXPECT_EQ(draws("math.random(1000)", 4), from_one);
}

TEST_F(Random, RejectsBadIntervalsAndArgumentCounts) {
  const char *cases[][2] = {
      {"math.random(0)", "error: test:1: bad argument #1 to 'random' (interval is empty)"},
      {"math.random(-3)", "error: test:1: bad argument #1 to 'random' (interval is empty)"},
      {"math.random(3, 2)", "error: test:1: bad argument #2 to 'random' (interval is empty)"},
      {"math.random(1, 2, 3)", "error: test:1: wrong number of arguments"},
      {"math.random('x')", "error: test:1: bad argument #1 to 'random' (number expected, got string)"},
      {"math.randomseed()", "error: test:1: bad argument #1 to 'randomseed' (number expected, got no value)"},
  };
  for (auto &c : cases) EXPECT_EQ(run(std::string("return ") + c[0]), c[1]) << c[0];
}

}  // namespace
