/*
 * The names of output events: every option slot has a name of its own that
 * no event variable carries, and the registry's table stays one name per
 * id and one id per name.
 */
#include <cctype>
#include <set>
#include <string>

#include "hostkernel/event_names.h"
#include "hostkernel/names.h"
#include "hostkernel/names_table.h"
#include "tests/hostkernel/output_fixture.h"

namespace {

// Each slot is followed from code to name, then back from name to id and from id to slot, so a
// disagreement between any two of the lookups fails at the step where it shows.
TEST(OutputNames, EveryOptionSlotHasItsOwnNameThatNoVariableCarries) {
  std::set<std::string_view> variables(hk::event_variable_names.begin(),
                                       hk::event_variable_names.end());
  // The set folds equal names together, so a size equal to the count proves that no two variables
  // share one.
  ASSERT_EQ(variables.size(), static_cast<size_t>(hk::event_variable_count)) << "variables repeat";
  std::set<std::string_view> seen;
  for (int32_t i = 0; i < hk::event_option_slots; ++i) {
    uint32_t id = hk::event_option_codes[i];
    std::string_view name = hk::id_name(id);
    EXPECT_FALSE(name.empty()) << "slot " << i << " (id " << id << ") has no name";
    EXPECT_TRUE(seen.insert(name).second) << "'" << name << "' names two options";
    EXPECT_EQ(variables.count(name), 0u) << "'" << name << "' is an event variable";
    EXPECT_EQ(hk::name_id(name), static_cast<int32_t>(id)) << name;
    EXPECT_EQ(hk::event_option_index(id), i);
  }
  // The code array holds one entry past the last slot, a zero that ends it. Id 0 must therefore
  // stay nameless, or the end mark would look like an option.
  EXPECT_EQ(hk::event_option_codes[hk::event_option_slots], 0u);
  EXPECT_TRUE(hk::id_name(0).empty());
}

TEST(OutputNames, TheRegistryTableHasOneNamePerIdAndOneIdPerName) {
  std::set<uint32_t> ids;
  std::set<std::string> names;
  for (const hk::id_name_pair &p : hk::id_name_table()) {
    std::string name = p.name;
    EXPECT_TRUE(ids.insert(p.id).second) << "id " << p.id << " is named twice";
    EXPECT_TRUE(names.insert(name).second) << "'" << name << "' names two ids";
    // The cast to unsigned char is required because isupper is undefined for negative char values.
    for (char c : name) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << name;
  }
}

TEST(OutputNames, EventVariablesHaveIdsAndTheTriggerOnesAreFixed) {
  for (int32_t i = 0; i < hk::event_variable_count; ++i) {
    EXPECT_NE(hk::event_variable_id(i), 0) << hk::event_variable_names[i];
    EXPECT_EQ(hk::event_variable_index(hk::event_variable_names[i]), i);
  }
  // These ids are written as numbers, so renumbering a variable fails here even when its name and
  // index still agree.
  EXPECT_EQ(hk::event_variable_id(hk::event_var_event_name), 3164);
  EXPECT_EQ(hk::event_variable_id(hk::event_var_empty), 845);
  EXPECT_EQ(hk::event_variable_id(hk::event_var_state), 1324);
  EXPECT_EQ(hk::event_variable_id(hk::event_var_source), 1810);
  EXPECT_EQ(hk::event_variable_names[hk::event_var_source], "source");
  // An unknown name answers -1, which no real index can be, because indexes start at 0.
  EXPECT_EQ(hk::event_variable_index("Name"), -1) << "variable names are matched exactly";
}

}  // namespace
