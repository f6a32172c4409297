/*
 * Per-session data: values by key, removal, keys that hold nothing, bad
 * keys and modes, and a new session that starts empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/services.h"
#include "tests/support/module_session.h"

namespace {

// Mode 1 stores and mode 2 reads. They are defaults here so that the tests of refusal can pass
// another one.
vek::status_t set(const std::string &key, void *value, int32_t mode = 1) {
  return host_session_data_set(key.data(), static_cast<int32_t>(key.size()), value, mode);
}

vek::status_t get(const std::string &key, void **value, int32_t mode = 2) {
  return host_session_data_get(key.data(), static_cast<int32_t>(key.size()), value, mode);
}

TEST(SessionDataServices, KeysHoldTheirValuesUntilRemoved) {
  vektest::module_session ms;
  int a = 0, b = 0;
  // Starts as a real address, so the null found after the failed read must have been written by
  // the call.
  void *value = &b;
  EXPECT_TRUE(vek::status_failed(get("vekzsubmit.lua_State", &value)));
  EXPECT_EQ(value, nullptr);

  ASSERT_EQ(set("vekzsubmit.lua_State", &a), vek::status_ok);
  ASSERT_EQ(set("other", &b), vek::status_ok);
  ASSERT_EQ(get("vekzsubmit.lua_State", &value), vek::status_ok);
  EXPECT_EQ(value, &a);
  // One letter short of the stored key, so a comparison by prefix would wrongly find it.
  EXPECT_TRUE(vek::status_failed(get("vekzsubmit.lua_Stat", &value))) << "keys compare exactly";

  ASSERT_EQ(set("vekzsubmit.lua_State", &b), vek::status_ok);
  ASSERT_EQ(get("vekzsubmit.lua_State", &value), vek::status_ok);
  EXPECT_EQ(value, &b);

  // Storing null removes the key: a later read fails instead of succeeding with null. Other keys
  // keep their values.
  ASSERT_EQ(set("vekzsubmit.lua_State", nullptr), vek::status_ok);
  EXPECT_TRUE(vek::status_failed(get("vekzsubmit.lua_State", &value)));
  ASSERT_EQ(get("other", &value), vek::status_ok);
  EXPECT_EQ(value, &b);
}

TEST(SessionDataServices, BadKeysAndModesAreRefused) {
  vektest::module_session ms;
  int a = 0;
  void *value = nullptr;
  EXPECT_TRUE(vek::status_failed(set("", &a)));
  // A key may have 1 to 64 characters; 65 is the first length refused and 64 is accepted below.
  EXPECT_TRUE(vek::status_failed(set(std::string(65, 'k'), &a)));
  EXPECT_EQ(set(std::string(64, 'k'), &a), vek::status_ok);
  EXPECT_TRUE(vek::status_failed(set("key", &a, 2)));
  EXPECT_TRUE(vek::status_failed(get("key", &value, 1)));
}

TEST(SessionDataServices, EachSessionHasItsOwn) {
  // Declared outside the block, so the stored address stays valid for longer than the first
  // session.
  int a = 0;
  void *value = nullptr;
  {
    vektest::module_session first;
    ASSERT_EQ(set("key", &a), vek::status_ok);
  }
  // The first session has ended at the brace above, so the key must be gone although the same
  // process and thread go on.
  vektest::module_session second;
  EXPECT_TRUE(vek::status_failed(get("key", &value)));
}

}  // namespace
