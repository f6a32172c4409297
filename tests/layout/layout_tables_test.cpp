/*
 * The layout language's grammar tables: their counts and fixed entries, and
 * statements driven through the packed prediction table, checking the
 * actions they run in order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "layout/grammar_tables.h"
#include "layout/parse_tables.h"

namespace vek {
namespace {

std::string_view token_name(int token) {
  const uint8_t *at = layout_token_names + layout_token_name_start[token - 1];
  return {reinterpret_cast<const char *>(at + 1), at[0]};
}

/* A token by its name, searched in name order as a scanner does; 0 for none. */
int token_by_name(std::string_view name) {
  auto begin = layout_token_order, end = layout_token_order + layout_token_order_size;
  auto at = std::lower_bound(begin, end, name,
                             [](int16_t token, std::string_view n) { return token_name(token) < n; });
  return at != end && token_name(*at) == name ? *at : 0;
}

/* A marker as written in the grammar: "a" or "a:v,w". */
std::string marker_text(int marker) {
  std::string text = std::to_string(layout_marker_action[marker - 1]);
  int start = layout_marker_values[marker - 1];
  if (start < 0) return text;
  for (int i = 0; i < layout_value_lists[start]; ++i)
    text += (i ? "," : ":") + std::to_string(layout_value_lists[start + 1 + i]);
  return text;
}

/*
 * Parses the words (token names) of one statement and the end of input from
 * layout_input, as the template compiler does: the actions met, in order,
 * or "rejected at WORD".
 */
std::string parse(const std::string &words) {
  std::vector<int> input;
  std::istringstream in(words + " $$$");
  for (std::string word; in >> word;) {
    int token = token_by_name(word);
    if (token == 0) return "unknown token " + word;
    input.push_back(token);
  }
  std::vector<int> stack{layout_first_nonterminal};
  std::string actions;
  size_t next = 0;
  while (!stack.empty()) {
    int top = stack.back();
    stack.pop_back();
    int look = input[next];
    if (top < 0) {
      actions += (actions.empty() ? "" : " ") + marker_text(-top);
    } else if (top < layout_first_nonterminal) {
      if (top != look) return "rejected at " + std::string(token_name(look));
      ++next;
    } else {
      int n = top - layout_first_nonterminal;
      size_t slot = static_cast<size_t>(layout_prediction_base[n] + look - 1);
      if (slot >= layout_prediction_size || layout_prediction_owner[slot] != n)
        return "rejected at " + std::string(token_name(look));
      const int16_t *rhs = layout_rhs + layout_rhs_start[layout_prediction[slot]];
      stack.insert(stack.end(), rhs + 1, rhs + 1 + rhs[0]);
    }
  }
  return next == input.size() ? actions : "input left over";
}

TEST(LayoutTables, CountsAndFixedEntries) {
  EXPECT_EQ(layout_rhs_size, 853u);
  EXPECT_EQ(layout_rhs_start_size, 315u);
  EXPECT_EQ(layout_lhs_size, 315u);
  EXPECT_EQ(layout_prediction_base_size, 148u);
  EXPECT_EQ(layout_marker_action_size, 119u);
  EXPECT_EQ(layout_marker_values_size, 119u);
  EXPECT_EQ(layout_value_lists_size, 148u);
  EXPECT_EQ(layout_token_names_size, 883u);
  EXPECT_EQ(layout_token_name_start_size, 133u);
  EXPECT_EQ(layout_token_order_size, 133u);
  EXPECT_EQ(layout_prediction_owner_size, layout_prediction_size);
  EXPECT_EQ(layout_first_nonterminal, 134);

  EXPECT_EQ(layout_token_name_start[0], 0);
  EXPECT_EQ(token_name(1), "endjb");
  EXPECT_EQ(token_name(133), "$$$");

  ASSERT_EQ(layout_rhs_start[0], 0);
  EXPECT_EQ(std::vector<int>(layout_rhs, layout_rhs + 3), (std::vector<int>{2, 133, 281}));

  EXPECT_EQ(marker_text(75), "25:1");
  EXPECT_EQ(marker_text(39), "11");
  EXPECT_EQ(layout_marker_values[39 - 1], -1);
}

TEST(LayoutTables, DescriptorHoldsTheHeaderAndTheTablesInOrder) {
  const parse_table_descriptor &d = layout_parse_tables;
  auto bytes = reinterpret_cast<const uint8_t *>(&d);
  auto u16_at = [&](size_t offset) {
    uint16_t v;
    std::memcpy(&v, bytes + offset, 2);
    return v;
  };
  EXPECT_EQ(u16_at(0), 1);
  EXPECT_EQ(u16_at(2), 134);
  EXPECT_EQ(u16_at(4), 133);
  EXPECT_EQ(u16_at(6), layout_prediction_size);
  EXPECT_EQ(u16_at(128), 127);
  EXPECT_EQ(u16_at(130), 63);
  EXPECT_EQ(u16_at(132), 172);
  uint64_t setting;
  std::memcpy(&setting, bytes + 192, 8);
  EXPECT_EQ(setting, 19u);
  const void *expected[] = {
      layout_rhs,          layout_rhs_start,       layout_lhs,           layout_prediction,
      layout_prediction_base, layout_marker_action, layout_marker_values, layout_value_lists,
      layout_token_names,  layout_token_name_start, layout_token_order,  layout_prediction_owner,
      layout_token_kind,   layout_row_population,  layout_first_production,
  };
  for (size_t i = 0; i < parse_table_count; ++i) {
    const void *table;
    std::memcpy(&table, bytes + 8 + 8 * i, 8);
    EXPECT_EQ(table, expected[i]) << "table " << i + 1;
  }
  /* Every other byte is 0. */
  for (size_t offset = 134; offset < sizeof d; ++offset) {
    if (offset < 192 || offset >= 200) {
      EXPECT_EQ(bytes[offset], 0) << "byte " << offset;
    }
  }
}

TEST(LayoutTables, ProductionsAreConsecutiveAndEveryMarkerPlacedOnce) {
  std::multiset<int> markers;
  int lhs = 0;
  for (size_t p = 0; p < layout_rhs_start_size; ++p) {
    const int16_t *rhs = layout_rhs + layout_rhs_start[p];
    size_t end = p + 1 < layout_rhs_start_size ? layout_rhs_start[p + 1] : layout_rhs_size;
    EXPECT_EQ(static_cast<size_t>(layout_rhs_start[p] + 1 + rhs[0]), end) << "production " << p;
    EXPECT_TRUE(layout_lhs[p] == lhs || layout_lhs[p] == lhs + 1) << "production " << p;
    if (p == 0 || layout_lhs[p] != lhs) {
      EXPECT_EQ(layout_first_production[layout_lhs[p]], static_cast<int>(p));
    }
    lhs = layout_lhs[p];
    for (int i = 1; i <= rhs[0]; ++i) {
      EXPECT_NE(rhs[i], 0);
      EXPECT_LT(rhs[i], layout_first_nonterminal + layout_nonterminal_count);
      if (rhs[i] < 0) markers.insert(-rhs[i]);
    }
  }
  EXPECT_EQ(lhs, layout_nonterminal_count - 1);

  /* Each placed marker once; a number placed nowhere runs action 0 without values. */
  for (int m = 1; m <= layout_marker_count; ++m) {
    EXPECT_LE(markers.count(m), 1u) << "marker " << m;
    if (markers.count(m) == 0) {
      EXPECT_EQ(marker_text(m), "0") << "marker " << m;
    } else {
      EXPECT_NE(layout_marker_action[m - 1], 0) << "marker " << m;
    }
  }
}

TEST(LayoutTables, TokenOrderIsTheByteOrderOfTheNames) {
  std::vector<std::string_view> names;
  for (int16_t token : layout_token_order) names.push_back(token_name(token));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::set<int16_t>(layout_token_order, layout_token_order + 133).size(), 133u);
  EXPECT_EQ(token_by_name("ROW_SPAN"), 105);
  EXPECT_EQ(token_by_name("{"), 132);
  EXPECT_EQ(token_by_name("ROW_SPA"), 0);
  /* The scanner's classes and the end of input, the punctuation and the keywords. */
  EXPECT_EQ(layout_token_kind[token_by_name("namex") - 1], 2);
  EXPECT_EQ(layout_token_kind[token_by_name("\\") - 1], 1);
  EXPECT_EQ(layout_token_kind[token_by_name("SPX$") - 1], 0);
  EXPECT_EQ(layout_token_kind[token_by_name("_UNDEF_") - 1], 0);
  EXPECT_EQ(layout_token_kind[132], 3);
}

TEST(LayoutTables, StatementsRunTheirActionsInOrder) {
  struct Case {
    const char *words;
    const char *actions;
  } cases[] = {
      {"END ;", "2 11 3"},
      {"END endjb", "2 11 3"},
      {"REGION ;", "2 15:1 3"},
      {"ENDREGION ;", "2 15:2 3"},
      /* Options both lists take go on with the region's; COLUMN begins the cell's. */
      {"REGION / X = int WIDTH = nbr PCT COLUMN = int ;", "2 15:1 13 32:15,1 32:1,1 32:1,2 32:9,0 3"},
      {"REGION / COLUMNS = int COLUMN_WIDTHS = ( nbr IN int ) ;",
       "2 15:1 13 32:5,0 32:3,1 32:3,2 32:3,1 3"},
      {"REGION / CHAIN CONTINUE STYLE = namex [ ;", "2 15:1 13 32:13,0 32:14,0 31 30:2 3"},
      {"PAGEHEADERREGION / ADVANCE = PROC TYPE = COLUMNMAJOR ;", "2 16:1 13 33:1 34:1 3"},
      {"ENTRYTITLE qs namex / JUST = qs ;", "2 28:1 27:2 27:3 27:2 27:3 13 32:18,4 3"},
      {"SELECT _ALL_ ;", "2 25:1 25:6 3"},
      {"SELECT namex . qs # int ( WHERE ( qs ) ) vliteral / WHERE = ( namex ) ;",
       "2 25:1 14:3 14:27 25:2 25:3 25:4 25:5 14:103 14:127 26:1 "
       "14:3 14:27 25:2 25:3 14:103 14:127 13 26:2 3"},
      {"IMAGE qs / HEIGHT = int MM ;", "2 24:1 24:2 13 32:2,1 32:2,2 3"},
      {"STYLE = namex [ ;", "2 4:1 4:2,14 5:1 5:2 3"},
      {"JUST = C VJUST = _UNDEF_ ;", "2 4:1 4:2,3,1 4:1 4:2,1,99 3"},
      {"CONTENTS = YES TREE$ ;", "2 4:1 4:2,5,1 4:2,5 4:1 6:1 3"},
      {"NMVAR namex = int qs namex ;", "2 8:1,3 8:1,5 8:1,4 8:1,3 3"},
      {"NOTES qs ;", "2 7:1 3"},
      /* Cell options end the region's: a region option after them is refused. */
      {"REGION / COLUMN = int COLUMNS = int ;", "rejected at COLUMNS"},
      {"REGION STYLE = namex ;", "rejected at STYLE"},
      {"NOTES namex ;", "rejected at namex"},
      {"END", "rejected at $$$"},
  };
  for (const Case &c : cases) EXPECT_EQ(parse(c.words), c.actions) << c.words;
}

}  // namespace
}  // namespace vek
