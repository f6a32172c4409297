/*
 * The template store: names it takes, the file a stored template makes in
 * the item store's folder, loading it back into an object of its class,
 * and files it refuses.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/dispatch.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/template/template_store.h"
#include "hostkernel/host_strings.h"
#include "hostkernel/objects.h"
#include "hostkernel/session.h"
#include "hostkernel/store_values.h"
#include "tests/support/module_session.h"

namespace {

namespace fs = std::filesystem;

// Checks which template names are valid, then stores and loads templates in a real folder. The
// fixture makes a folder under /tmp while its session is being constructed and removes it when the
// test ends. One test stores an object, compares the start of its file and loads it back; the
// other writes unusable files by hand and checks the status that loading gives.
TEST(TemplateNames, LettersDigitsUnderscoresAndInnerDots) {
  struct Case {
    const char *name;
    // The longest valid name has 32 characters: 26 letters and 6 digits pass, and one digit more
    // is refused.
    bool valid;
  } cases[] = {
      {"report", true}, {"Layouts.page_1", true}, {"_x", true}, {"a.b.c", true},
      {"abcdefghijklmnopqrstuvwxyz012345", true}, {"abcdefghijklmnopqrstuvwxyz0123456", false},
      {"", false}, {"1page", false}, {".hidden", false}, {"end.", false}, {"a..b", false},
      {"a/b", false}, {"a-b", false}, {"a b", false}, {"caf\xc3\xa9", false},
  };
  for (const Case &c : cases) EXPECT_EQ(hk::valid_template_name(c.name), c.valid) << c.name;
}

class TemplateStore : public ::testing::Test {
 protected:
  // Static, because it runs in the initialiser of ms, before the fixture is fully constructed.
  static hk::session_options options() {
    // An array and not a pointer to a literal, since mkdtemp writes the folder's real name over
    // the X characters.
    char name[] = "/tmp/vek-templates-XXXXXX";
    hk::session_options o;
    o.store_dir = (fs::path(mkdtemp(name)) / "store").string();
    fs::create_directories(o.store_dir);
    return o;
  }
  // Removes the parent, which is the folder mkdtemp made, and with it the store inside. This body
  // runs before the members are destroyed, so s can still be read here.
  ~TemplateStore() override { fs::remove_all(fs::path(s.options().store_dir).parent_path()); }

  // A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
  // comparison.
  std::string read(const std::string &file) {
    std::ifstream in(fs::path(s.options().store_dir) / file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void write(const std::string &file, const std::string &bytes) {
    std::ofstream(fs::path(s.options().store_dir) / file, std::ios::binary) << bytes;
  }
  size_t files() {
    return static_cast<size_t>(std::distance(fs::directory_iterator(s.options().store_dir),
                                             fs::directory_iterator()));
  }

  // Must be declared before s, which refers to the session inside it; members are initialised in
  // order of declaration.
  vektest::module_session ms{options()};
  hk::session &s = ms.session();
};

TEST_F(TemplateStore, AStoredTemplateIsItsHeaderAndClassAndLoadsIntoThatClass) {
  void *object = nullptr;
  ASSERT_EQ(hk::create_host_object(s, "template", "template",
                                   {vek::item_text(vek::attr_name, "page.one")}, &object),
            vek::status_ok);
  ASSERT_EQ(hk::store_template(s, object, "page.one"), vek::status_ok);
  std::string expected("VEKTPL01");
  ASSERT_EQ(hk::put_stored_text(expected, "TEMPLATE.TEMPLATE"), vek::status_ok);
  // Only the header and the class name are compared; what follows them in the file is left open.
  EXPECT_EQ(read("page.one.tpl").substr(0, expected.size()), expected);
  EXPECT_EQ(files(), 1u) << "no temporary file is left";

  void *loaded = nullptr;
  ASSERT_EQ(hk::load_template(s, "page.one", &loaded), vek::status_ok);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(vek::object_class(loaded), vek::object_class(object));
  // An item that asks for the name: the method call fills in its type and value, so the type is
  // checked before the pointer is cast.
  vek::host_arg_item name = vek::item_query(vek::attr_name);
  ASSERT_EQ(vek::object_call_fixed(loaded, vek::method_get_attributes, 1, &name), vek::status_ok);
  ASSERT_EQ(name.type, vek::item_type_host_string);
  EXPECT_EQ(std::string(static_cast<const hk::host_string *>(name.value.ptr)->text), "page.one");
  vek::object_term(loaded);
  vek::object_term(object);
}

TEST_F(TemplateStore, NamesFilesAndClassesItRefuses) {
  write("junk.tpl", "NOTATPL!");
  // Well formed up to its class name, so that the unknown class is the reason for the refusal.
  std::string unknown("VEKTPL01");
  ASSERT_EQ(hk::put_stored_text(unknown, "NOSUCH.CLASS"), vek::status_ok);
  write("unknown.tpl", unknown);
  // The explicit length 4 keeps the three zero bytes, which building the string from the literal
  // alone would drop. Only two bytes follow them, and the file is refused as too damaged to be a
  // template.
  write("short.tpl", std::string("VEKTPL01") + std::string("\x40\0\0\0", 4) + "AB");
  struct Case {
    const char *name;
    vek::status_t status;
  } cases[] = {
      {"../escape", hk::status_bad_template_name}, {"missing", hk::status_template_not_found},
      {"junk", hk::status_not_a_template_file},    {"short", hk::status_not_a_template_file},
      {"unknown", vek::status_unknown_class},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as a non-null value, so the check for null below proves that a failed load clears the
    // pointer.
    void *loaded = reinterpret_cast<void *>(1);
    EXPECT_EQ(hk::load_template(s, c.name, &loaded), c.status);
    EXPECT_EQ(loaded, nullptr);
  }
  void *object = nullptr;
  ASSERT_EQ(hk::create_host_object(s, "template", "template", {}, &object), vek::status_ok);
  EXPECT_EQ(hk::store_template(s, object, "1bad"), hk::status_bad_template_name);
  vek::object_term(object);
}

}  // namespace
