/*
 * Layout trees through TEMPLATE.LAYOUT's methods: the stored form that 183
 * writes, what 184 reads back and what it refuses, and the trees that the
 * reduce actions of 262 build when called as the compiler calls them.
 */
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "host/store_stream.h"
#include "hostkernel/store_values.h"
#include "layout/layout_status.h"
#include "tests/layout/layout_fixture.h"

namespace vektest {
namespace {

using vek::status_t;

// Drives a layout object through its reduce actions without source text, so that a test chooses
// the exact action numbers, values and tokens that build a tree.
class layout_trees_test : public layout_fixture {
 protected:
  /* Statements as the compiler runs them: [2], the markers, [3]. */
  struct marker {
    int16_t action;
    std::vector<int16_t> values;
    std::string token;
  };
  // Gives the status of the closing action, or the first failure, after which no further action
  // runs.
  status_t statement(void *object, const std::vector<marker> &markers) {
    status_t status = reduce(object, 2, {});
    for (const marker &m : markers) {
      if (vek::status_failed(status)) return status;
      // The values go to reduce as a braced list, whose length is fixed where it is written, so
      // each count has a call of its own. A marker with more than two values would pass just its
      // first two.
      switch (m.values.size()) {
        case 0: status = reduce(object, m.action, {}, m.token); break;
        case 1: status = reduce(object, m.action, {m.values[0]}, m.token); break;
        default: status = reduce(object, m.action, {m.values[0], m.values[1]}, m.token); break;
      }
    }
    return vek::status_failed(status) ? status : reduce(object, 3, {}, ";");
  }
};

TEST_F(layout_trees_test, ARegionWithANewPageStoresItsTreesAfterTheParentsPart) {
  void *object = make_layout();
  ASSERT_EQ(statement(object, {{15, {1}, "REGION"}}), vek::status_ok);
  ASSERT_EQ(statement(object, {{21, {1}, "NEWPAGE"}}), vek::status_ok);
  std::string bytes = stored(object);
  // Four flags, then 1 for a root that follows. The root is kind 0, 1 for having children, 1
  // child, 2 items; each item is an id, a type and a value, as in 103, 3, 1. Its child is kind 6,
  // 0 for no children, 1 item. These 21 ints are the last 84 bytes.
  std::vector<int32_t> tail = {0, 0, 0, 0, 1, 0, 1, 1, 2, 103, 3, 1, 5753, 3, 1, 6, 0, 1, 2128, 3, 1};
  ASSERT_GE(bytes.size(), tail.size() * 4);
  std::vector<int32_t> ints = ints_of(bytes.substr(bytes.size() - tail.size() * 4));
  EXPECT_EQ(ints, tail);
  EXPECT_EQ(bytes.substr(0, bytes.size() - tail.size() * 4), parent_part());

  /* The compiler runs the same actions for the source. */
  void *compiled = make_layout();
  std::string error;
  ASSERT_EQ(compile(compiled, "REGION; NEWPAGE;", &error), vek::status_ok) << error;
  std::string from_source = stored(compiled);
  ASSERT_GE(from_source.size(), tail.size() * 4);
  EXPECT_EQ(ints_of(from_source.substr(from_source.size() - tail.size() * 4)), tail);
}

TEST_F(layout_trees_test, LoadingReadsTheTreesBackWithDimensionsConverted) {
  void *object = make_layout();
  ASSERT_EQ(statement(object, {{15, {1}, "REGION"}, {32, {1, 1}, "50"},
                               {32, {1, 2}, "PCT"}, {32, {9, 0}, "2"}, {32, {10, 0}, "3"}}),
            vek::status_ok);
  ASSERT_EQ(statement(object, {{19, {1}, "HEADERREGION"}}), vek::status_ok);
  ASSERT_EQ(statement(object, {{28, {1}, "ENTRYTITLE"}, {27, {2}, "'Sales'"},
                               {27, {3}, "'Sales'"}}),
            vek::status_ok);
  ASSERT_EQ(statement(object, {{19, {2}, "ENDHEADERREGION"}}), vek::status_ok);
  ASSERT_EQ(statement(object, {{16, {1}, "PAGEHEADERREGION"}}), vek::status_ok);
  ASSERT_EQ(statement(object, {{22, {1}, "DATE"}}), vek::status_ok);
  ASSERT_EQ(statement(object, {{16, {2}, "ENDPAGEHEADERREGION"}}), vek::status_ok);
  std::string built = node_text(data(object).root);
  // In this text form a node is its kind, its items in braces and its children in brackets, with
  // the header region's tree inside h<...>. The tokens 50 and PCT have become the single value
  // '50PCT', and the 2 and 3 sit on a child of kind 1 instead of on the root.
  EXPECT_EQ(built,
            "0{103:1,5753:1,278:'50PCT'}h<15{3081:1,103:1,278:'100%',6013:16384}"
            "[1[10{4119:6,380:'SysTitleAndFooterContainer'}[2{153:'Sales'}]]]>[1{376:2,1371:3}]");

  void *loaded = make_layout();
  ASSERT_EQ(load(loaded, stored(object)), vek::status_ok);
  std::string expected = built;
  // Loading turns the two width texts into dimension records, which node_text marks with dim; a
  // replace of length 0 inserts that mark. 'Sales' has to come back as plain text.
  for (const char *text : {"'50PCT'", "'100%'"}) {
    size_t at = expected.find(text);
    expected.replace(at, 0, "dim");
  }
  EXPECT_EQ(node_text(data(loaded).root), expected);
  EXPECT_EQ(node_text(data(loaded).page_header), node_text(data(object).page_header));
  EXPECT_EQ(data(loaded).current, data(loaded).root);
  // The width is the third item, after 103 and 5753. Its type is asserted before the cast, since
  // the pointer leads to a dimension_record just for that type.
  const vek::host_arg_item &width = data(loaded).root->items[2];
  ASSERT_EQ(width.type, vek::item_type_u64_ref);
  auto dimension = static_cast<const vek::dimension_record *>(width.value.ptr);
  EXPECT_EQ(dimension->value, 50.0);
  EXPECT_EQ(dimension->unit, vek::dimension_percent);
  /* Stored again, the loaded trees give the same bytes. */
  EXPECT_EQ(stored(loaded), stored(object));
}

TEST_F(layout_trees_test, LoadEdgeCases) {
  const std::string parent = parent_part();
  // A root of "-" means that there is none. A refused load can leave a root behind without the
  // refused part, hence "0" beside failing statuses. Where two children are announced, 12 bytes
  // are left but two nodes take at least 24 (kind, child flag and item count each), so the count
  // is refused and the one child present does not appear.
  struct Case {
    const char *what;
    std::string trees;
    status_t status;
    std::string root;
  } cases[] = {
      {"four flags and nothing more", stored_ints({0, 0, 0, 0}), vek::status_stored_trees_short, "-"},
      {"no root", stored_ints({0, 0, 0, 0, 0}), vek::status_ok, "-"},
      {"a root with a width of 100%",
       stored_ints({0, 0, 0, 0, 1, 0, 0, 1, 278, 20, 4}) + "100%", vek::status_ok,
       "0{278:dim'100%'}"},
      {"a root with one child",
       stored_ints({0, 0, 0, 0, 1, 0, 1, 1, 0, 6, 0, 0}), vek::status_ok, "0[6]"},
      {"21 items", stored_ints({0, 0, 0, 0, 1, 0, 0, 21}), vek::status_stored_item_count, "0"},
      {"a negative item count", stored_ints({0, 0, 0, 0, 1, 0, 0, -1}),
       vek::status_stored_item_count, "0"},
      {"more children than bytes", stored_ints({0, 0, 0, 0, 1, 0, 1, 2, 0, 6, 0, 0}),
       vek::status_stored_child_count, "0"},
      {"a negative child count", stored_ints({0, 0, 0, 0, 1, 0, 1, -5, 0}),
       vek::status_stored_child_count, "0"},
      {"kind 18", stored_ints({0, 0, 0, 0, 1, 18, 0, 0}), vek::status_stored_kind, "0"},
      {"kind -1", stored_ints({0, 0, 0, 0, 1, -1, 0, 0}), vek::status_stored_kind, "0"},
      {"a width that is a number", stored_ints({0, 0, 0, 0, 1, 0, 0, 1, 278, 3, 100}),
       vek::status_stored_dimension, "0"},
      {"a width that is no dimension", stored_ints({0, 0, 0, 0, 1, 0, 0, 1, 924, 20, 4}) + "wide",
       vek::status_stored_dimension, "0"},
      {"bytes after the trees", stored_ints({0, 0, 0, 0, 0, 7}), vek::status_stored_bytes_left, "-"},
      {"a node cut short", stored_ints({0, 0, 0, 0, 1, 0}), vek::status_stored_trees_short, "0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    void *object = make_layout();
    EXPECT_EQ(load(object, parent + c.trees), c.status);
    EXPECT_EQ(node_text(data(object).root), c.root);
  }
}

TEST_F(layout_trees_test, LoadingRefusesTreesNestedDeeperThan256Levels) {
  for (int levels : {256, 257}) {
    SCOPED_TRACE(levels);
    std::string trees = stored_ints({0, 0, 0, 0, 1});
    // Each pass adds a kind 1 node with one child and no items, and the kind 6 leaf ends the
    // chain. For 256 that is 255 nodes and the leaf, so the root counts as level 1.
    for (int i = 1; i < levels; ++i) trees += stored_ints({1, 1, 1, 0});
    trees += stored_ints({6, 0, 0});
    void *object = make_layout();
    EXPECT_EQ(load(object, parent_part() + trees),
              levels == 256 ? vek::status_ok : vek::status_stored_nesting);
  }
}

TEST_F(layout_trees_test, LoadingIntoALayoutWithTreesReplacesThem) {
  void *object = make_layout();
  ASSERT_EQ(statement(object, {{15, {1}, "REGION"}}), vek::status_ok);
  ASSERT_EQ(statement(object, {{18, {1}, "BYGROUPREGION"}}), vek::status_ok);
  ASSERT_EQ(statement(object, {{18, {2}, "ENDBYGROUPREGION"}}), vek::status_ok);
  // The stored trees hold a root of kind 8 and nothing else, so the by-group tree built above has
  // to go as well as the old root.
  ASSERT_EQ(load(object, parent_part() + stored_ints({0, 0, 0, 0, 1, 8, 0, 0})), vek::status_ok);
  EXPECT_EQ(node_text(data(object).root), "8");
  EXPECT_EQ(data(object).by_group, nullptr);
}

TEST_F(layout_trees_test, EveryTruncationAndCorruptionIsRefusedOrReadWithoutHarm) {
  void *object = make_layout();
  ASSERT_EQ(statement(object, {{15, {1}, "REGION"}, {32, {1, 1}, "2"},
                               {32, {1, 2}, "in"}, {32, {18, 4}, "'c'"}}),
            vek::status_ok);
  ASSERT_EQ(statement(object, {{25, {1}, "SELECT"}, {25, {2}, "a"}, {25, {3}, "a"},
                               {25, {4}, "b"}, {25, {5}, "2"}}),
            vek::status_ok);
  ASSERT_EQ(statement(object, {{20, {1}, "FOOTERREGION"}}), vek::status_ok);
  ASSERT_EQ(statement(object, {{27, {1}, "ENTRY"}, {27, {2}, "x"}, {27, {3}, "x"}}),
            vek::status_ok);
  ASSERT_EQ(statement(object, {{20, {2}, "ENDFOOTERREGION"}}), vek::status_ok);
  std::string bytes = stored(object);
  size_t parent = parent_part().size();
  // The first length is the bare parent's part, which is refused too: even a layout without trees
  // stores its flags.
  for (size_t length = parent; length < bytes.size(); ++length) {
    void *cut = make_layout();
    EXPECT_TRUE(vek::status_failed(load(cut, bytes.substr(0, length)))) << length;
    vek::object_term(cut);
    objects_.pop_back();
  }
  for (size_t at = parent; at + 4 <= bytes.size(); at += 4) {
    // 21 is an item count that LoadEdgeCases sees refused and 20 the type of a stored text; the
    // last two values are the ends of the int32_t range.
    for (int32_t value : {-1, 0, 1, 2, 7, 20, 21, 0x7FFFFFFF, static_cast<int32_t>(0x80000000)}) {
      std::string damaged = bytes;
      // put_stored_int appends, so the value is first written at the end in stored byte order,
      // then copied over the four bytes at this place, and the extra bytes are cut off again.
      hk::put_stored_int(damaged, value);
      damaged.replace(at, 4, damaged.substr(damaged.size() - 4));
      damaged.resize(bytes.size());
      void *loaded = make_layout();
      // The status is not checked, because the new value may equal the old one or still make a
      // valid tree. What counts is that loading and then ending the object come through.
      load(loaded, damaged);
      vek::object_term(loaded);
      objects_.pop_back();
    }
  }
}

}  // namespace
}  // namespace vektest
