/*
 * Reading item lists through their continuation items.
 */
#include "frame/item_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vek;

std::vector<int32_t> walk_values(host_arg_item *items, int32_t count) {
  std::vector<int32_t> seen;
  for_each_item(items, count, [&](host_arg_item &item) { seen.push_back(item.value.i); });
  return seen;
}

TEST(ItemList, FollowsZeroOneAndTwoContinuations) {
  host_arg_item third[2] = {item_int(1, 5), item_int(1, 6)};
  host_arg_item second[3] = {item_int(1, 3), item_int(1, 4), item_list(attr_continuation, third, 2)};
  host_arg_item first[3] = {item_int(1, 1), item_int(1, 2), item_list(attr_continuation, second, 3)};
  host_arg_item flat[2] = {item_int(1, 1), item_int(1, 2)};

  EXPECT_EQ(walk_values(flat, 2), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(walk_values(second, 3), (std::vector<int32_t>{3, 4, 5, 6}));
  EXPECT_EQ(walk_values(first, 3), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(walk_values(nullptr, 4).empty());
}

TEST(ItemList, AContinuationEndsItsArray) {
  host_arg_item next[1] = {item_int(1, 9)};
  /* Items after the continuation belong to no list. */
  host_arg_item items[3] = {item_list(attr_continuation, next, 1), item_int(1, 7), item_int(1, 8)};
  EXPECT_EQ(walk_values(items, 3), (std::vector<int32_t>{9}));
}

TEST(ItemList, OnlyAListTypedItem174Continues) {
  host_arg_item items[2] = {item_int(attr_continuation, 4), item_int(1, 2)};
  EXPECT_EQ(walk_values(items, 2), (std::vector<int32_t>{4, 2}));
}

TEST(ItemList, ACycleOfContinuationsEnds) {
  host_arg_item loop[2] = {item_int(1, 1), {}};
  loop[1] = item_list(attr_continuation, loop, 2);
  auto seen = walk_values(loop, 2);
  EXPECT_EQ(seen.size(), static_cast<size_t>(item_walk::max_continuations) + 1);
}

TEST(ItemList, FindItemSeesIntoContinuations) {
  host_arg_item more[2] = {item_int(139, 1), item_int(2327, 2)};
  host_arg_item items[2] = {item_object(0, nullptr), item_list(attr_continuation, more, 2)};
  ASSERT_NE(find_item(items, 2, 2327), nullptr);
  EXPECT_EQ(find_item(items, 2, 2327)->value.i, 2);
  EXPECT_EQ(find_item(items, 2, 500), nullptr);
}

}  // namespace
