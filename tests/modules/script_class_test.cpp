/*
 * vekrun's class requests: which family and class names it answers, what
 * it defines for QEL.LUA, and that a request for a class that exists only
 * installs the methods again.
 */
#include <string>
#include <vector>

#include "host/object.h"
#include "hostkernel/objects.h"
#include "tests/modules/script_test_fixture.h"

namespace vektest {
namespace {

using vek::status_t;

class script_class_test : public script_test {
 protected:
  vek::request_handler_fn handler() {
    return session().find_module("vekrun")->request_handler();
  }

  /* A request as the host makes one: naming the class once it exists. */
  status_t request(const std::string &family, const std::string &klass) {
    hk::host_class *known = session().objects().find(hk::upper_name(family.data(), static_cast<int32_t>(family.size())),
                                                     hk::upper_name(klass.data(), static_cast<int32_t>(klass.size())));
    return request_with(family, klass, known ? &known->record : nullptr);
  }

  status_t request_with(const std::string &family, const std::string &klass,
                        vek::class_record *existing) {
    return request_class(session(), "vekrun", family, klass, existing);
  }
};

TEST_F(script_class_test, ActionZeroAnswersWithoutReadingTheRequest) {
  void *empty = nullptr;
  EXPECT_EQ(handler()(0, &empty), vek::status_ok);
  EXPECT_EQ(handler()(0, nullptr), vek::status_ok);
}

TEST_F(script_class_test, FamilyAndClassNamesAreComparedWithoutRegardToCase) {
  struct request_case {
    const char *family;
    const char *klass;
    bool answered;
  };
  /* The classes built so far are answered; the others as unknown. */
  const request_case cases[] = {
      {"qel", "lua", true},      {"QEL", "Lua", true},       {"Qel", "LUA", true},
      {"qel", "lua ", false},    {"qe", "lua", false},       {"qel", "lu", false},
      {"qel", "event", false},   {"script", "lua", false},   {"", "", false},
      {"qel", "LuaTagset", true}, {"Script", "EVENT", true}, {"qel", "luac", true},
      {"qel", "luatagsets", false},
  };
  for (const request_case &c : cases) {
    status_t status = request(c.family, c.klass);
    SCOPED_TRACE(std::string(c.family) + "/" + c.klass);
    if (c.answered) {
      EXPECT_EQ(status, vek::status_ok);
    } else {
      EXPECT_EQ(status, vek::status_unknown_class);
      EXPECT_EQ(session().inserts().peek(),
                (std::vector<std::string>{c.klass, "VEKRUN  "}));
    }
  }
}

TEST_F(script_class_test, DefinesQelLuaWithItsStoredNameAndSevenMethods) {
  ASSERT_EQ(request("qel", "lua"), vek::status_ok);
  hk::host_class *c = session().objects().find("QEL", "LUA");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->module_code, "VEKRUN  ");
  ASSERT_NE(c->parent, nullptr);
  EXPECT_EQ(c->parent->full_name(), "BASE.OBJECT");
  EXPECT_EQ(c->instance_size, 160);
  EXPECT_EQ(c->flags, 0x801u);
  for (uint32_t id : {3u, 3544u, 5032u, 6134u, 5033u, 6135u, 4u})
    EXPECT_TRUE(c->installs(id)) << id;
  EXPECT_FALSE(c->installs(6136u));
  ASSERT_EQ(c->attributes.count(vek::attr_name), 1u);
  EXPECT_EQ(c->attributes.at(vek::attr_name).stored_offset, c->record.instance_offset + 40);
}

TEST_F(script_class_test, AnExistingClassIsNotDefinedAgain) {
  ASSERT_EQ(request("qel", "lua"), vek::status_ok);
  hk::host_class *c = session().objects().find("QEL", "LUA");
  ASSERT_NE(c, nullptr);
  const size_t classes = session().objects().classes().size();
  /* Defining it twice would fail: the request answers by installing only. */
  EXPECT_EQ(request_with("QEL", "LUA", &c->record), vek::status_ok);
  EXPECT_EQ(session().objects().classes().size(), classes);
  EXPECT_TRUE(c->installs(3544u));
  EXPECT_EQ(request_with("qel", "lua", nullptr), vek::status_code(0x8000800Au));
}

TEST_F(script_class_test, TheClassManagerMakesAnObjectAndItsNameIsStored) {
  assign_script_folder();
  write_script("hello", "x = 1\n");
  void *object = create();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(run(object, "reports.hello"), vek::status_ok);
  vek::host_arg_item name = vek::item_query(vek::attr_name);
  ASSERT_EQ(vek::object_call_fixed(object, vek::method_get_attributes, 1, &name), vek::status_ok);
  EXPECT_EQ(std::string(static_cast<const char *>(name.pointer), name.value.counted.length),
            "hello");
}

}  // namespace
}  // namespace vektest
