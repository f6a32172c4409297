/*
 * The shipped tagsets over the shipped events, run through vekhost as a
 * user runs them: their output folders hold exactly the golden files.
 */
#include "tests/modules/tagset_fixture.h"

namespace {

using vektest::tagset_run;

class TagsetGolden : public tagset_run {
 protected:
  void expect_golden(const std::string &tagset, const std::string &golden_folder) {
    vektest::run_result r = run_tagset(example("tagsets/" + tagset), example("events/table.jsonl"));
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    auto expected = files_of(golden(golden_folder));
    ASSERT_FALSE(expected.empty());
    auto written = files_of(out);
    for (const auto &[name, text] : expected) {
      auto it = written.find(name);
      ASSERT_NE(it, written.end()) << name << " was not written";
      EXPECT_EQ(it->second, text) << name;
    }
    for (const auto &[name, text] : written)
      EXPECT_EQ(expected.count(name), 1u) << name << " was written but is not expected";
  }
};

TEST_F(TagsetGolden, CsvWritesTheTableToAFileNamedAfterIt) {
  expect_golden("csv.lua", "tagset_csv");
}

TEST_F(TagsetGolden, HtmlWritesOnePageToTheBodyStream) {
  expect_golden("html.lua", "tagset_html");
}

}  // namespace
