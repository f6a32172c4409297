#include "hostkernel/object_states.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct compiler_state {
  std::string name = "layout";
};
struct query_values {
  int kpi_index = 1;
};

/* A template keeps its compiler's state and, for the graph classes derived
 * from it, their query values: neither may be read as the other. */
TEST(ObjectStates, AnObjectKeepsOneStateOfEachTypeAndEndsThemTogether) {
  hk::object_states states;
  int object = 0, other = 0;
  states.attach(&object, std::make_shared<compiler_state>());
  EXPECT_EQ(states.shared<query_values>(&object), nullptr);
  states.attach(&object, std::make_shared<query_values>())->kpi_index = 3;
  states.attach(&other, std::make_shared<query_values>());
  ASSERT_NE(states.shared<compiler_state>(&object), nullptr);
  EXPECT_EQ(states.shared<compiler_state>(&object)->name, "layout");
  EXPECT_EQ(states.shared<query_values>(&object)->kpi_index, 3);
  EXPECT_EQ(states.size(), 3u);

  /* Attaching a second state of a type replaces the first. */
  states.attach(&object, std::make_shared<query_values>());
  EXPECT_EQ(states.shared<query_values>(&object)->kpi_index, 1);
  EXPECT_EQ(states.size(), 3u);

  std::shared_ptr<compiler_state> kept = states.shared<compiler_state>(&object);
  states.detach(&object);
  EXPECT_EQ(states.shared<compiler_state>(&object), nullptr);
  EXPECT_EQ(states.shared<query_values>(&object), nullptr);
  EXPECT_NE(states.shared<query_values>(&other), nullptr);
  EXPECT_EQ(states.size(), 1u);
  EXPECT_EQ(kept->name, "layout") << "a shared reference outlives the detach";
}

}  // namespace
