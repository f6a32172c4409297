/*
 * The item store: stores made by the session and through the class
 * manager, items found under their names and read block by block, and the
 * names a store refuses.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/services.h"
#include "hostkernel/session.h"
#include "tests/support/module_session.h"

namespace {

namespace fs = std::filesystem;

// Asks the class manager for a store bound to the session's environment. The third item is the
// output: the call fills in its pointer, which is why items[2] is read afterwards. The caller must
// end the store with object_term.
void *create_store(hk::session &s) {
  vek::host_arg_item items[] = {
      vek::item_text(vek::attr_family, "qel"),
      vek::item_text(vek::attr_class, "strings"),
      vek::item_object(vek::attr_out, nullptr),
      vek::item_pointer(vek::attr_environment, &s.default_environment()),
  };
  EXPECT_EQ(vek::kernel_call_method(s.class_manager(), nullptr, vek::method_create_object, 4, items), 0);
  return items[2].value.ptr;
}

/* Opens an item and reads all of it; the last status is the end's. */
std::string read_item(void *item, vek::status_t *last) {
  EXPECT_EQ(vek::kernel_call_method(item, nullptr, vek::method_open, 0, nullptr), 0);
  std::string all;
  for (;;) {
    // Both items are set up afresh for each read, so no pointer or length of the previous block
    // can be taken for a new one.
    vek::host_arg_item items[] = {
        {vek::attr_item_block, vek::item_type_pointer, 0, {}, nullptr},
        {vek::attr_item_block_length, vek::item_type_int, 0, {}, nullptr},
    };
    *last = vek::kernel_call_method(item, nullptr, vek::method_read, 2, items);
    // Every nonzero status ends the loop, a failure as well as the end of the item, so the caller
    // has to check which it was.
    if (*last != 0) return all;
    // The block is appended by its length, so NULs inside it are kept, and it is copied before the
    // next read.
    all.append(static_cast<const char *>(items[0].value.ptr), items[1].value.i);
  }
}

class ItemStore : public ::testing::Test {
 protected:
  // Static because it runs while the member ms is being initialised, before the fixture is
  // complete.
  static hk::session_options options() {
    // mkdtemp writes the unique name into its argument, so this has to be a writable array.
    char name[] = "/tmp/vek-store-XXXXXX";
    fs::path root(mkdtemp(name));
    hk::session_options o;
    // The store lies one level below the temporary root, which lets a test put a file outside the
    // store yet still in a folder that is removed afterwards.
    o.store_dir = (root / "store").string();
    o.output_dir = (root / "out").string();
    fs::create_directories(o.store_dir);
    return o;
  }
  // Members still exist while the destructor's body runs, so s can be asked for its folder. The
  // parent is removed, which takes the whole root with it.
  ~ItemStore() override { fs::remove_all(fs::path(s.options().store_dir).parent_path()); }

  vek::status_t find(void *store, const std::string &name, void **item) {
    return host_item_store_find(nullptr, nullptr, store, name.data(),
                                    static_cast<int32_t>(name.size()), item);
  }

  // The order matters: s refers into ms, so ms must be declared and built first.
  vektest::module_session ms{options()};
  hk::session &s = ms.session();
};

TEST_F(ItemStore, TheSessionsStoreExistsOnlyWithAFolder) {
  void *store = host_item_store_get(nullptr, nullptr, "x", 1);
  EXPECT_NE(store, nullptr);
  EXPECT_EQ(host_item_store_get(nullptr, nullptr, "y", 1), store);
  // Once this second session exists, the same call gives null, so it answers for the new session,
  // which has no folder.
  hk::session plain;
  EXPECT_EQ(host_item_store_get(nullptr, nullptr, "x", 1), nullptr);
  void *own = create_store(plain);
  // A pointer that is not null beforehand shows that the call itself sets it to null when nothing
  // is found.
  void *item = reinterpret_cast<void *>(1);
  EXPECT_EQ(find(own, "anything", &item), 0);   /* no folder, no items */
  EXPECT_EQ(item, nullptr);
  vek::object_term(own);
}

TEST_F(ItemStore, ItemsAreFilesOfTheFolderReadInBlocks) {
  // The CR LF in the first line would reveal a translation of line ends, as would a difference in
  // the final size of 9001 bytes: 14 for the first line and 473 times 19.
  std::string text = "local t = {}\r\n";
  while (text.size() < 9000) text += "t[#t + 1] = 'line'\n";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // lookup. The item's name is the file name without ".lua".
  std::ofstream(fs::path(s.options().store_dir) / "tagsets.report.lua", std::ios::binary) << text;

  void *store = create_store(s);
  void *item = nullptr;
  ASSERT_EQ(find(store, "tagsets.report", &item), 0);
  ASSERT_NE(item, nullptr);
  vek::status_t last = 0;
  EXPECT_EQ(read_item(item, &last), text);
  EXPECT_EQ(vek::status_condition(last), 0x1F8AFu);
  // The end of the item has a nonzero status that does not count as a failure, so callers must
  // test for this condition and not only for zero.
  EXPECT_FALSE(vek::status_failed(last));
  /* opening again starts from the beginning */
  EXPECT_EQ(read_item(item, &last), text);
  EXPECT_EQ(vek::object_term(item), 0);

  // Part of a name does not match, and finding nothing is a success with a null item.
  ASSERT_EQ(find(store, "report", &item), 0);
  EXPECT_EQ(item, nullptr);
  vek::object_term(store);
  // With the item and the store both ended, nothing may be left in the session's states.
  EXPECT_EQ(s.states().size(), 0u);
}

TEST_F(ItemStore, NamesThatLeaveTheFolderAreRefused) {
  // This file makes the "../secret" case real: joined to the folder and given ".lua", that name
  // would lead to an existing file.
  std::ofstream(fs::path(s.options().store_dir).parent_path() / "secret.lua") << "x";
  void *store = create_store(s);
  // Two dots in a row are refused even inside a name, as in "x..y", while single dots as in
  // "tagsets.report" are fine. The length 3 keeps the NUL in the last name.
  for (std::string name : {std::string(""), std::string("../secret"), std::string("a/b"),
                           std::string("a\\b"), std::string("x..y"), std::string("a\0b", 3)}) {
    void *item = reinterpret_cast<void *>(1);
    EXPECT_EQ(find(store, name, &item), vek::status_code(0x80001017)) << name;
    EXPECT_EQ(item, nullptr);
  }
  void *item = nullptr;
  // An object that is not a store gets a different status from a bad name.
  EXPECT_EQ(find(&s.default_environment(), "x", &item), vek::status_bad_request);
  vek::object_term(store);
}

}  // namespace
