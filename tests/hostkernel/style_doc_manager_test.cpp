/*
 * TEMPLATE.STYLE and QEL.DOC_MANAGER made through the class manager: a
 * style's find by host string and text, its answer as a list or a text,
 * its parent under "^P_S_T^"; a document manager made in the pool item
 * 139 names, whose end clears every cell still in its chain.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/services.h"
#include "hostkernel/classes/doc_manager.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/style_class.h"
#include "hostkernel/host_strings.h"
#include "hostkernel/session.h"
#include "tests/support/module_session.h"

namespace {

using vek::host_arg_item;

// Makes host objects by their two-part class names and drives them through method calls, as a
// module would. The style test asks one style and its parent for entries and shows that the caller
// picks the form of the answer and has to follow the parent link itself. The document manager test
// follows one manager from its creation in a named pool to its end, and checks the memory and the
// chain it leaves behind. Both tests end their objects themselves, children before parents.
class StyleAndDocManager : public ::testing::Test {
 protected:
  vektest::module_session ms;
  hk::session &s = ms.session();
};

// The key is an interned host string, the other form of key that find accepts besides a counted
// text.
host_arg_item host_key(const char *text) {
  host_arg_item key = vek::item_of(0, vek::item_type_host_string);
  key.value.ptr = hk::intern_host_string(text);
  return key;
}

std::string text_of(const host_arg_item &item) {
  return std::string(static_cast<const char *>(item.pointer), item.value.counted.length);
}

TEST_F(StyleAndDocManager, AStyleFindsItsEntriesAndItsParent) {
  void *parent = nullptr, *style = nullptr;
  ASSERT_EQ(hk::create_host_object(s, "template", "style", {}, &parent), vek::status_ok);
  ASSERT_EQ(hk::style_set(parent, "font_face", "Courier"), vek::status_ok);
  ASSERT_EQ(hk::make_style(s, nullptr, parent, {{"Color", "red"}}, &style), vek::status_ok);
  // This replaces the entry made as "Color", since names ignore case. The find below expects one
  // answer, "blue", and not a second one beside "red".
  ASSERT_EQ(hk::style_set(style, "color", "blue"), vek::status_ok);

  // The third case shows that find does not look in the parent: font_face is set there, yet the
  // child answers that the key is not found. The last case asks a style without a parent for its
  // parent.
  struct Case {
    void *object;
    host_arg_item key;
    uint16_t answer_type;
    vek::status_t status;
    std::string text;
  } cases[] = {
      {style, host_key("COLOR"), vek::item_type_list, vek::status_ok, "blue"},
      {style, vek::item_text(0, "color"), vek::item_type_text, vek::status_ok, "blue"},
      {style, host_key("font_face"), vek::item_type_list, vek::status_key_not_found, ""},
      {parent, host_key("font_face"), vek::item_type_list, vek::status_ok, "Courier"},
      {parent, vek::item_text(0, "^P_S_T^", 7), 0, vek::status_key_not_found, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // The type put in the second item chooses the form of the answer: a list with one text item in
    // it, or the text itself.
    host_arg_item items[2] = {c.key, vek::item_of(0, c.answer_type)};
    ASSERT_EQ(vek::kernel_call_method(c.object, nullptr, vek::method_find, 2, items), c.status);
    // A failed find leaves no answer to look at, so only its status is checked.
    if (c.status != vek::status_ok) continue;
    if (c.answer_type == vek::item_type_list) {
      ASSERT_EQ(items[1].value.counted.length, 1);
      EXPECT_EQ(text_of(static_cast<host_arg_item *>(items[1].pointer)[0]), c.text);
    } else {
      EXPECT_EQ(text_of(items[1]), c.text);
    }
  }
  host_arg_item items[2] = {vek::item_text(0, "^P_S_T^", 7), vek::item_of(0, 0)};
  ASSERT_EQ(vek::kernel_call_method(style, nullptr, vek::method_find, 2, items), vek::status_ok);
  // The caller asked with type 0, and the answer sets the type to object.
  EXPECT_EQ(items[1].type, vek::item_type_object);
  EXPECT_EQ(items[1].value.ptr, parent);
  // The style goes first because it still refers to its parent.
  EXPECT_EQ(vek::object_term(style), vek::status_ok);
  EXPECT_EQ(vek::object_term(parent), vek::status_ok);
}

TEST_F(StyleAndDocManager, AManagerLivesInItsPoolAndItsEndClearsItsChain) {
  void *named = nullptr;
  ASSERT_EQ(host_named_pool(nullptr, nullptr, "__QEL_DOCMAN", 12, 0, 0x1800, 0x4000, &named), 0);
  void *manager = nullptr;
  ASSERT_EQ(hk::create_host_object(s, "qel", "doc_manager",
                                   {vek::item_pointer(vek::attr_environment, named)}, &manager),
            vek::status_ok);
  // The manager's own memory comes from the named pool and not from the session's default pool,
  // which is what makes the block count below meaningful.
  EXPECT_EQ(static_cast<vek::host_object *>(manager)->pool, named);
  EXPECT_EQ(hk::doc_manager_chain(manager), nullptr);

  vek::docman_link cells[2] = {};
  // doc_manager_chain returns a reference, so the test can hang its own cells into the manager:
  // the first leads to the second, which ends the chain.
  hk::doc_manager_chain(manager) = &cells[0];
  cells[0] = {manager, &cells[1]};
  cells[1] = {manager, nullptr};
  // The end is called as a method, so that it can carry the item for a destroyed pool.
  host_arg_item ending = vek::item_boolean(hk::attr_pool_destroyed, true);
  EXPECT_EQ(vek::kernel_call_method(manager, nullptr, vek::method_term, 1, &ending),
            vek::status_ok);
  // Each cell is cleared in both fields, so an owner that still holds one finds no manager and no
  // next cell.
  for (const vek::docman_link &cell : cells) {
    EXPECT_EQ(cell.manager, nullptr);
    EXPECT_EQ(cell.next, nullptr);
  }
  // The manager's end has given back what it took from the pool.
  EXPECT_EQ(static_cast<hk::pool *>(named)->live_blocks, 0);

  void *refused = nullptr;
  // The address of a plain int stands in for a pool, and creation has to fail.
  int not_a_pool = 0;
  EXPECT_TRUE(vek::status_failed(hk::create_host_object(
      s, "qel", "doc_manager", {vek::item_pointer(vek::attr_environment, &not_a_pool)}, &refused)));
}

}  // namespace
