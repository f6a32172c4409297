/*
 * Growing layout trees from a stand-in node pool: the first node fills an
 * empty cell, later ones become the last child of the node in the cell, in
 * a circular list whose first child's previous is the last.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hostkernel/session.h"
#include "layout/node_append.h"

namespace vek {
namespace {

class layout_node_test : public ::testing::Test {
 protected:
  hk::session s;
  hk::environment *env = s.make_environment("layout");
  hk::pool *nodes = s.make_pool(env, "layout nodes");
  void SetUp() override { env->node_pool = nodes; }
};

/* The kinds of the children in list order, checking the links both ways. */
std::vector<int> children(const layout_node *parent) {
  std::vector<int> kinds;
  const layout_node *child = parent->first_child;
  for (int i = 0; child && i < parent->child_count; ++i, child = child->next) {
    EXPECT_EQ(child->parent, parent);
    EXPECT_EQ(child->next->previous, child);
    kinds.push_back(child->kind);
  }
  if (parent->first_child) {
    EXPECT_EQ(child, parent->first_child) << "the list is not closed";
  }
  return kinds;
}

TEST_F(layout_node_test, FirstNodeFillsTheCellAndLaterOnesBecomeItsLastChildren) {
  layout_node *root = nullptr;
  ASSERT_EQ(node_append(&root, node_region, env), status_ok);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->kind, node_region);
  EXPECT_EQ(root->parent, nullptr);
  EXPECT_EQ(root->flags, 0u);
  EXPECT_EQ(root->child_count, 0);
  EXPECT_EQ(last_child(root), nullptr);

  ASSERT_EQ(node_append(&root, node_cell, env), status_ok);
  EXPECT_EQ(root->flags, node_flag_children);
  EXPECT_EQ(children(root), (std::vector<int>{node_cell}));
  EXPECT_EQ(root->first_child->next, root->first_child);

  ASSERT_EQ(node_append(&root, node_image, env), status_ok);
  ASSERT_EQ(node_append(&root, node_date, env), status_ok);
  EXPECT_EQ(root->child_count, 3);
  EXPECT_EQ(children(root), (std::vector<int>{node_cell, node_image, node_date}));
  EXPECT_EQ(last_child(root)->kind, node_date);

  /* A child's own cell grows its subtree, not the root's list. */
  layout_node *cell = root->first_child;
  ASSERT_EQ(node_append(&cell, node_container, env), status_ok);
  EXPECT_EQ(children(cell), (std::vector<int>{node_container}));
  EXPECT_EQ(root->child_count, 3);
}

TEST_F(layout_node_test, NodesComeZeroFilledFromTheEnvironmentsPool) {
  int64_t before = nodes->live_blocks;
  layout_node *root = nullptr;
  ASSERT_EQ(node_append(&root, node_page_header, env), status_ok);
  EXPECT_EQ(nodes->live_blocks, before + 1);
  EXPECT_EQ(root->item_count, 0);
  EXPECT_EQ(root->where, nullptr);
  EXPECT_EQ(root->header_region, nullptr);
  for (char c : root->name) EXPECT_EQ(c, 0);
}

}  // namespace
}  // namespace vek
