/*
 * Scripts and modules from the host's item store: the two names a script
 * is stored under, their chunk names, syntax errors, and a store the
 * object makes for itself.
 */
#include <string>
#include <vector>

#include "tests/modules/script_test_fixture.h"

namespace vektest {
namespace {

using vek::host_arg_item;
using vek::status_t;

// Each test writes Lua text as files into the store folder, and in two tests also into the script
// folder, then makes an object, runs a script by name and judges the outcome by status, by chunk
// name or by what a global function returns. The files are in place, and the script folder
// assigned, before the object is made. Scripts report back through globals they set while running,
// which a later call reads. The last test runs without a store folder and watches the pool
// instead.
constexpr status_t status_member_syntax_error = vek::status_code(0x8012239Cu);
constexpr status_t status_item_syntax_error = vek::status_code(0x8012239Du);
constexpr status_t status_script_not_found = vek::status_code(0x8012239Eu);
constexpr status_t status_script_error = vek::status_code(0x801223A4u);

// The length comes from the item, so the text needs no terminator. An item of another type or with
// a null pointer gives an empty string, which then shows up as a failed comparison and not as a
// bad read.
std::string text_of(const host_arg_item &item) {
  if (item.type != vek::item_type_text || item.pointer == nullptr) return {};
  return std::string(static_cast<const char *>(item.pointer), item.value.counted.length);
}

// Level 1 is the chunk itself while it runs, so the global holds the name it was loaded under. Lua
// puts '@' before a chunk name that stands for a file.
const char source_script[] =
    "source = debug.getinfo(1, 'S').source\n"
    "function get_source() return source end\n";

class script_store_test : public script_test {
 protected:
  // The list item that call() copies back holds the number of results in its length and the
  // results behind its pointer. The count is checked before the first one is read.
  std::string first_text(void *object, const std::string &function) {
    host_arg_item results{};
    EXPECT_EQ(call(object, function, {}, &results), vek::status_ok) << function;
    if (results.value.counted.length < 1) return "(no result)";
    return text_of(static_cast<host_arg_item *>(results.pointer)[0]);
  }
};

TEST_F(script_store_test, AStoredScriptIsFoundUnderEitherName) {
  struct store_case {
    const char *item;
    const char *run_name;
    const char *chunk;
  };
  // In the second case the file has the "tagsets." prefix but the run does not: "reports.summary"
  // finds tagsets.reports.summary.lua, and the chunk name shows the prefix as a folder,
  // "tagsets/".
  const store_case cases[] = {
      {"reports.summary", "reports.summary", "@reports.summary.lua"},
      {"tagsets.reports.summary", "reports.summary", "@tagsets/reports.summary.lua"},
      {"plain", "plain", "@plain.lua"},
  };
  for (const store_case &c : cases) {
    SCOPED_TRACE(c.item);
    write_item(c.item, source_script);
    void *object = create();
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(run(object, c.run_name), vek::status_ok);
    EXPECT_EQ(first_text(object, "get_source"), c.chunk);
    EXPECT_EQ(stack_height(object), 0);
    end(object);
    // The first two cases run the same name, so a file left behind by the first could answer for
    // the second.
    fs::remove(store_dir() + "/" + c.item + ".lua");
  }
}

// Both places can answer "reports.summary": the folder by the last part of the name, "summary",
// the store by the whole name. The chunk name tells them apart, since the stored script would
// return 'stored'.
TEST_F(script_store_test, TheScriptFolderComesFirst) {
  write_script("summary", source_script);
  write_item("reports.summary", "source = 'stored'\nfunction get_source() return source end\n");
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(run(object, "reports.summary"), vek::status_ok);
  EXPECT_EQ(first_text(object, "get_source"), "@summary.lua");
}

TEST_F(script_store_test, ASyntaxErrorStopsTheRunBeforeAnythingRuns) {
  write_script("summary", "x = = 1\n");
  write_item("reports.summary", "function stored_ran() return true end\n");
  assign_script_folder();
  void *object = create();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(run(object, "reports.summary"), status_member_syntax_error);
  /* The stored script under the same name did not run instead. */
  EXPECT_EQ(call(object, "stored_ran"), status_script_error);
  EXPECT_EQ(stack_height(object), 0);
}

TEST_F(script_store_test, ASyntaxErrorOfAStoredItemNamesScriptAndMessage) {
  write_item("reports.broken", "function f(\n");
  void *object = create();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(run(object, "reports.broken"), status_item_syntax_error);
  std::vector<std::string> inserts = session().inserts().peek();
  // The size is asserted first because the next lines index the inserts: the script's last name
  // part, then Lua's own message with the chunk name in it.
  ASSERT_EQ(inserts.size(), 2u);
  EXPECT_EQ(inserts[0], "broken");
  EXPECT_EQ(inserts[1], "reports.broken.lua:2: <name> or '...' expected near '<eof>'");
  EXPECT_EQ(stack_height(object), 0);
}

TEST_F(script_store_test, AStoredScriptIsReadBlockByBlock) {
  std::string text;
  // A line is 17 bytes, so the text has some 34000 before the function. Every line adds one to n,
  // so a block lost or read twice would break the syntax or change the total of 2000.
  for (int i = 0; i < 2000; ++i) text += "n = (n or 0) + 1\n";
  text += "function get() return n end\n";
  write_item("long", text);
  void *object = create();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(run(object, "long"), vek::status_ok);
  host_arg_item results{};
  ASSERT_EQ(call(object, "get", {}, &results), vek::status_ok);
  ASSERT_EQ(results.value.counted.length, 1);
  EXPECT_EQ(static_cast<host_arg_item *>(results.pointer)[0].value.d, 2000.0);
}

TEST_F(script_store_test, ANameTooLongForThePrefixIsNotCutToFit) {
  // With the 8 characters of "tagsets." the name comes to 93. Cut to 90 it would keep 82 of its
  // letters and match the item written below.
  const std::string name(85, 'a');
  /* What "tagsets." and the name would become if cut to 90 characters. */
  write_item("tagsets." + std::string(82, 'a'), "function wrong() end\n");
  void *object = create();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(run(object, name), status_script_not_found);
}

TEST_F(script_store_test, RequireFindsStoredModules) {
  write_item("stored_module", "return 'from the store'\n");
  write_item("tagsets.tagset_module", "return 'from the tagsets'\n");
  write_item("main",
             "function get() return require('stored_module'), require('tagset_module') end\n");
  void *object = create();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(run(object, "main"), vek::status_ok);
  host_arg_item results{};
  ASSERT_EQ(call(object, "get", {}, &results), vek::status_ok);
  // A call at the end of a return list passes on all its values, so a count of 2 also shows that
  // the second require gives exactly one.
  ASSERT_EQ(results.value.counted.length, 2);
  auto items = static_cast<host_arg_item *>(results.pointer);
  EXPECT_EQ(text_of(items[0]), "from the store");
  EXPECT_EQ(text_of(items[1]), "from the tagsets");
}

class script_own_store_test : public script_store_test {
 protected:
  // SetUp asks this while it builds the session options, so the session starts with no store
  // folder.
  bool with_store() const override { return false; }
};

TEST_F(script_own_store_test, AStoreMadeForTheLookupIsEndedWithIt) {
  void *object = create();
  ASSERT_NE(object, nullptr);
  /* The first run stores the script's name; the second needs nothing new. */
  EXPECT_EQ(run(object, "reports.summary"), status_script_not_found);
  // Measured after the first run, so what that run keeps is already counted. Equal bytes after the
  // second run mean that its lookup left nothing allocated in this pool.
  const int64_t before = pool().live_bytes;
  EXPECT_EQ(run(object, "reports.summary"), status_script_not_found);
  EXPECT_EQ(pool().live_bytes, before);
}

}  // namespace
}  // namespace vektest
