/*
 * Family and class names at the object system's limit: the class manager
 * (method 147 with text items, and the stand-in's own creation helper) and
 * the object system's definitions say that a name too long is too long,
 * and a name just within the limit is looked up like any other.
 */
#include <string>

#include "hostkernel/classes/host_classes.h"
#include "hostkernel/messages.h"
#include "hostkernel/objects.h"
#include "tests/modules/script_test_fixture.h"

namespace vektest {
namespace {

class class_manager_names_test : public script_test {
 protected:
  /* Method 147 of the class manager, as a module calls it. */
  vek::status_t create_by_items(const std::string &family, const std::string &klass) {
    vek::host_arg_item items[] = {
        vek::item_text(vek::attr_family, family.data(), static_cast<uint16_t>(family.size())),
        vek::item_text(vek::attr_class, klass.data(), static_cast<uint16_t>(klass.size())),
        vek::item_object(vek::attr_out, nullptr),
    };
    vek::status_t status = vek::kernel_call_method(session().class_manager(), nullptr,
                                                   vek::method_create_object, 3, items);
    if (items[2].value.ptr) vek::object_term(items[2].value.ptr);
    return status;
  }
  std::string text_of(vek::status_t status) {
    return hk::status_text(status, session().inserts().take_for(status));
  }
};

TEST_F(class_manager_names_test, NamesPastTheLimitAreTooLong) {
  const std::string within(hk::class_name_limit, 'c');
  const std::string at_item_limit(UINT16_MAX, 'c');
  const std::string past_items(70000, 'c');
  struct Case {
    const char *what;
    std::string family, klass;
    bool by_items;
    std::string expected;
  };
  const Case cases[] = {
      {"class within the limit", "qel", within, true,
       "ERROR: The class " + within + " is not defined by the module VEKRUN  ."},
      {"class of 65535 bytes", "qel", at_item_limit, true,
       "ERROR: The class name is too long: it has 65535 bytes, and at most 65534 fit."},
      {"family of 65535 bytes", at_item_limit, "lua", true,
       "ERROR: The family name is too long: it has 65535 bytes, and at most 65534 fit."},
      {"class past any item", "qel", past_items, false,
       "ERROR: The class name is too long: it has 70000 bytes, and at most 65534 fit."},
      {"family past any item", past_items, "lua", false,
       "ERROR: The family name is too long: it has 70000 bytes, and at most 65534 fit."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    session().inserts().clear();
    vek::status_t status;
    if (c.by_items) {
      status = create_by_items(c.family, c.klass);
    } else {
      void *object = nullptr;
      status = hk::create_host_object(session(), c.family, c.klass, {}, &object);
      EXPECT_EQ(object, nullptr);
    }
    EXPECT_TRUE(vek::status_failed(status));
    EXPECT_EQ(text_of(status), c.expected);
  }
  /* The session goes on making objects. */
  void *object = nullptr;
  ASSERT_EQ(hk::create_host_object(session(), "qel", "lua", {}, &object), vek::status_ok);
  vek::object_term(object);
}

TEST_F(class_manager_names_test, TheObjectSystemDefinesNoClassWithANameTooLong) {
  const std::string long_name(hk::class_name_limit + 1, 'N');
  vek::status_t status = vek::status_ok;
  EXPECT_EQ(session().objects().define(long_name, "C", "BASE.OBJECT", 0, 0, &status), nullptr);
  EXPECT_EQ(text_of(status),
            "ERROR: The family name is too long: it has 65535 bytes, and at most 65534 fit.");
  EXPECT_EQ(session().objects().define("F", long_name, "BASE.OBJECT", 0, 0, &status), nullptr);
  EXPECT_EQ(text_of(status),
            "ERROR: The class name is too long: it has 65535 bytes, and at most 65534 fit.");
  EXPECT_NE(session().objects().define("F", std::string(hk::class_name_limit, 'N'), "BASE.OBJECT",
                                       0, 0, &status),
            nullptr);
  EXPECT_EQ(status, vek::status_ok);
}

}  // namespace
}  // namespace vektest
