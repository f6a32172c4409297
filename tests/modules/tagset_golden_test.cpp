/*
 * The shipped tagsets over the shipped events, run through vekhost as a
 * user runs them: their output folders hold exactly the golden files, and
 * the log what the golden log holds.
 */
#include "tests/modules/source_text.h"
#include "tests/modules/tagset_fixture.h"

namespace {

using vektest::tagset_run;

class TagsetGolden : public tagset_run {
 protected:
  void expect_golden(const std::string &tagset, const std::string &golden_folder,
                     const std::string &events = "table.jsonl") {
    vektest::run_result r = run_tagset(example("tagsets/" + tagset), example("events/" + events));
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    if (std::filesystem::exists(golden(golden_folder + ".log"))) {
      EXPECT_EQ(r.out, read(golden(golden_folder + ".log")));
    }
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

/* Options to merge, BY variables, a pushed and detached stream, event
 * objects and attribute queries from the event file; triggers, a function
 * under a style, the current style, a file of its own, a closed file and
 * the body sent back from the script. */
TEST_F(TagsetGolden, ReportUsesEveryMethodOfTheTagsetAndTheOutputLayer) {
  expect_golden("report.lua", "tagset_report", "report.jsonl");
}

using vektest::quoted;

TEST_F(TagsetGolden, TheReadmeQuotesTheReportsCommandBodyAndLog) {
  const std::string readme = read(std::string(VEK_TEST_SOURCE_DIR) + "/README.md");
  size_t at = readme.find("    build/bin/vekhost tagset examples/tagsets/report.lua "
                          "examples/events/report.jsonl --out out/report\n");
  ASSERT_NE(at, std::string::npos);
  size_t body = readme.find(quoted(read(golden("tagset_report/body.out"))), at);
  ASSERT_NE(body, std::string::npos) << "the README quotes body.out after the command";
  EXPECT_NE(readme.find(quoted(read(golden("tagset_report.log"))), body), std::string::npos)
      << "the README quotes the log after body.out";
}

}  // namespace
