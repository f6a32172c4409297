/*
 * Builds the layout grammar's descriptor at compile time: make_descriptor gathers the counts,
 * table addresses and settings, and the constant below keeps the result.
 */
#include "layout/parse_tables.h"

#include "layout/grammar_tables.h"

namespace vek {

namespace {

/* Settings of the compiler that this grammar keeps as they were given. */
constexpr uint16_t compiler_settings[3] = {127, 63, 172};
constexpr uint64_t compiler_setting_192 = 19;

constexpr parse_table_descriptor make_descriptor() {
  parse_table_descriptor d{};
  d.version = 1;
  d.first_nonterminal = layout_first_nonterminal;
  d.token_count = layout_token_count;
  // The field has 16 bits, so the cast would silently cut a size over 65535.
  d.prediction_length = static_cast<uint16_t>(layout_prediction_size);
  // Position alone ties a table to its slot, and const void * hides the element types, so two
  // swapped entries would still compile.
  const void *tables[parse_table_count] = {
      layout_rhs,          layout_rhs_start,        layout_lhs,
      layout_prediction,   layout_prediction_base,  layout_marker_action,
      layout_marker_values, layout_value_lists,     layout_token_names,
      layout_token_name_start, layout_token_order,  layout_prediction_owner,
      layout_token_kind,   layout_row_population,   layout_first_production,
  };
  for (size_t i = 0; i < parse_table_count; ++i) d.tables[i] = tables[i];
  for (size_t i = 0; i < 3; ++i) d.settings[i] = compiler_settings[i];
  d.setting_192 = compiler_setting_192;
  return d;
}

}  // namespace

// constinit stops the build if this ever needed code at startup.
constinit const parse_table_descriptor layout_parse_tables = make_descriptor();

}  // namespace vek
