/*
 * Environment variables: a set one, one that is not set, one longer than
 * the caller's buffer, and names the environment cannot hold.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/services.h"
#include "hostkernel/messages.h"
#include "tests/support/module_session.h"

namespace {

struct env_read {
  vek::status_t status;
  int32_t length;
  std::string value;
};

env_read read_env(const std::string &name, int32_t capacity) {
  std::string buffer(static_cast<size_t>(capacity), '#');
  int32_t length = -7;
  vek::status_t s = host_get_env(name.data(), static_cast<int32_t>(name.size()), buffer.data(),
                                 capacity, &length);
  return {s, length, buffer};
}

class EnvServices : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("VEKTEST_SET");
    unsetenv("VEKTEST_LONG");
  }
  vektest::module_session ms;
};

TEST_F(EnvServices, SetVariableIsCopiedWithItsLength) {
  setenv("VEKTEST_SET", "some value", 1);
  env_read r = read_env("VEKTEST_SET", 256);
  EXPECT_EQ(r.status, vek::status_ok);
  ASSERT_EQ(r.length, 10);
  EXPECT_EQ(r.value.substr(0, 10), "some value");
  EXPECT_EQ(r.value[10], '#') << "no terminator is written";

  setenv("VEKTEST_SET", "", 1);
  r = read_env("VEKTEST_SET", 256);
  EXPECT_EQ(r.status, vek::status_ok);
  EXPECT_EQ(r.length, 0);
}

TEST_F(EnvServices, UnsetVariableFailsWithItsName) {
  unsetenv("VEKTEST_UNSET");
  env_read r = read_env("VEKTEST_UNSET", 256);
  ASSERT_TRUE(vek::status_failed(r.status));
  EXPECT_EQ(r.length, 0);
  EXPECT_EQ(r.value, std::string(256, '#'));
  EXPECT_EQ(hk::status_text(r.status, ms.session().inserts().take_for(r.status)),
            "ERROR: The environment variable VEKTEST_UNSET is not set.");
}

TEST_F(EnvServices, LongVariableReportsTheLengthNeeded) {
  std::string value(5000, 'v');
  value += "end";
  setenv("VEKTEST_LONG", value.c_str(), 1);
  env_read r = read_env("VEKTEST_LONG", 256);
  EXPECT_EQ(vek::status_condition(r.status), vek::status_condition(vek::status_buffer_too_small));
  EXPECT_EQ(r.length, 5003);
  EXPECT_EQ(r.value, std::string(256, '#')) << "nothing is written into too small a buffer";

  r = read_env("VEKTEST_LONG", r.length);
  EXPECT_EQ(r.status, vek::status_ok);
  EXPECT_EQ(r.value, value);
}

TEST_F(EnvServices, NamesTheEnvironmentCannotHoldAreRefused) {
  for (const std::string &name : {std::string(), std::string("A=B"), std::string("A\0B", 3)}) {
    env_read r = read_env(name, 16);
    EXPECT_TRUE(vek::status_failed(r.status)) << name;
    EXPECT_EQ(r.length, 0);
  }
}

}  // namespace
