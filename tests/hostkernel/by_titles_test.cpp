/*
 * Titles filled in with the BY group: the placeholders and what stays, the
 * cut at a character boundary, and the output-data object's method 3352
 * on its 512-byte title item.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "host/item.h"
#include "hostkernel/by_titles.h"
#include "hostkernel/classes/output_data.h"
#include "hostkernel/classes/output_layer.h"
#include "tests/hostkernel/output_fixture.h"
#include "tests/support/module_session.h"

namespace {

const std::vector<hk::named_value> group = {
    {"Region", std::string("North")}, {"year", int32_t{2024}}, {"share", 0.25}};

TEST(ByTitles, PlaceholdersAreFilledAndOtherTextStays) {
  struct row {
    const char *title, *filled;
  } rows[] = {
      {"{by1} in {by2}", "North in 2024"},
      {"{byname1}/{byname3}", "Region/share"},
      {"{by:region} {by:YEAR} {by:Share}", "North 2024 0.25"},
      {"{bygroup}", "Region=North year=2024 share=0.25"},
      {"{by4} {by0} {byname9} {by:none} {by} {by1x} {BY1}", "{by4} {by0} {byname9} {by:none} {by} {by1x} {BY1}"},
      {"{{by1}} {by1", "{North} {by1"},
      {"no placeholder", "no placeholder"},
      {"", ""},
  };
  for (const row &r : rows) EXPECT_EQ(hk::fill_by_title(r.title, group), r.filled) << r.title;
  EXPECT_EQ(hk::fill_by_title("{by1} {bygroup}", {}), "{by1} ");
}

TEST(ByTitles, CutsKeepWholeCharacters) {
  EXPECT_EQ(hk::character_prefix("abc", 5, true), 3u);
  EXPECT_EQ(hk::character_prefix("a\xC3\xBC" "b", 2, true), 1u);
  EXPECT_EQ(hk::character_prefix("a\xC3\xBC" "b", 3, true), 3u);
  EXPECT_EQ(hk::character_prefix("\xE2\x82\xAC\xE2\x82\xAC", 5, true), 3u);
  EXPECT_EQ(hk::character_prefix("a\xC3\xBC" "b", 2, false), 2u);
  /* Bytes that are no UTF-8 are cut at the limit, not stepped back over. */
  EXPECT_EQ(hk::character_prefix(std::string(600, '\x80'), 512, true), 512u);
}

TEST(ByTitles, TheOutputDataFillsItsTitleItemInPlace) {
  vektest::module_session ms;
  void *data = nullptr;
  ASSERT_EQ(hk::make_output_data(&data), 0);
  hk::output_data_of(data)->by_group = group;
  std::string buffer = "Sales of {by1} ({bygroup})";
  buffer.resize(512, ' ');
  vek::host_arg_item item = vek::item_counted(0, vek::item_type_text, buffer.data(), 512);
  ASSERT_EQ(vek::kernel_call_method(data, nullptr, hk::method_title_text, 1, &item), 0);
  std::string expected = "Sales of North (Region=North year=2024 share=0.25)";
  expected.resize(512, ' ');
  EXPECT_EQ(buffer, expected);

  /* Longer than 512 once filled: cut and not padded past the item. */
  buffer = std::string(500, 'x') + "{bygroup}";
  buffer.resize(512, ' ');
  item.pointer = buffer.data();
  ASSERT_EQ(vek::kernel_call_method(data, nullptr, hk::method_title_text, 1, &item), 0);
  EXPECT_EQ(buffer, std::string(500, 'x') + "Region=North");

  /* Only a text item of 512 bytes is a title. */
  vek::host_arg_item wrong[] = {vek::item_counted(0, vek::item_type_text, buffer.data(), 511),
                                vek::item_counted(0, vek::item_type_host_string, buffer.data(), 512),
                                vek::item_counted(0, vek::item_type_text, nullptr, 512)};
  for (vek::host_arg_item &w : wrong)
    EXPECT_EQ(vek::kernel_call_method(data, nullptr, hk::method_title_text, 1, &w),
              hk::status_bad_title_item);
  EXPECT_EQ(vek::kernel_call_method(data, nullptr, hk::method_title_text, 0, nullptr),
            hk::status_bad_title_item);
  vek::object_term(data);
}

}  // namespace
