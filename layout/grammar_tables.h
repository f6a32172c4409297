/* Written by tools/layout_tables.py from layout/grammar.txt; do not edit. */
#ifndef VEK_LAYOUT_GRAMMAR_TABLES_H
#define VEK_LAYOUT_GRAMMAR_TABLES_H

#include <cstddef>
#include <cstdint>

namespace vek {

constexpr uint16_t layout_first_nonterminal = 134;
constexpr uint16_t layout_token_count = 133;
constexpr uint16_t layout_nonterminal_count = 148;
constexpr uint16_t layout_production_count = 315;
constexpr uint16_t layout_marker_count = 119;

/* table 1: right-hand sides: length, then the symbols from the last */
constexpr size_t layout_rhs_size = 853;
extern const int16_t layout_rhs[layout_rhs_size];
/* table 2: start of each production in layout_rhs */
constexpr size_t layout_rhs_start_size = 315;
extern const int16_t layout_rhs_start[layout_rhs_start_size];
/* table 3: left-hand nonterminal of each production (0-based) */
constexpr size_t layout_lhs_size = 315;
extern const int16_t layout_lhs[layout_lhs_size];
/* table 4: packed LL(1) table: production numbers */
constexpr size_t layout_prediction_size = 1257;
extern const int16_t layout_prediction[layout_prediction_size];
/* table 5: row base of each nonterminal */
constexpr size_t layout_prediction_base_size = 148;
extern const int16_t layout_prediction_base[layout_prediction_base_size];
/* table 6: reduce action of marker m at m - 1 */
constexpr size_t layout_marker_action_size = 119;
extern const int16_t layout_marker_action[layout_marker_action_size];
/* table 7: start of marker m's value list, or -1 */
constexpr size_t layout_marker_values_size = 119;
extern const int16_t layout_marker_values[layout_marker_values_size];
/* table 8: value lists: a count, then the values */
constexpr size_t layout_value_lists_size = 148;
extern const int16_t layout_value_lists[layout_value_lists_size];
/* table 9: token names: a length byte, then the name */
constexpr size_t layout_token_names_size = 883;
extern const uint8_t layout_token_names[layout_token_names_size];
/* table 10: start of each token's name */
constexpr size_t layout_token_name_start_size = 133;
extern const int16_t layout_token_name_start[layout_token_name_start_size];
/* table 11: token numbers in the byte order of their names */
constexpr size_t layout_token_order_size = 133;
extern const int16_t layout_token_order[layout_token_order_size];
/* table 12: packed LL(1) table: owner of each entry, or -1 */
constexpr size_t layout_prediction_owner_size = 1257;
extern const int16_t layout_prediction_owner[layout_prediction_owner_size];
/* table 13: 0 keyword, 1 punctuation, 2 scanner class, 3 end */
constexpr size_t layout_token_kind_size = 133;
extern const int16_t layout_token_kind[layout_token_kind_size];
/* table 14: tokens that predict each nonterminal */
constexpr size_t layout_row_population_size = 148;
extern const int16_t layout_row_population[layout_row_population_size];
/* table 15: first production of each nonterminal */
constexpr size_t layout_first_production_size = 148;
extern const int16_t layout_first_production[layout_first_production_size];

}  // namespace vek

#endif
