/*
 * The file examples run through vekhost as the README shows them: each
 * prints exactly its golden text, and the README quotes that text under the
 * example's command.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/modules/module_fixture.h"
#include "tests/modules/source_text.h"

namespace {

const char *const examples[] = {"records", "listing", "tree", "librefs", "stream"};

using vektest::quoted;
using vektest::source_file;

TEST(FileExamples, EachPrintsItsGoldenTextAndTheReadmeQuotesIt) {
  const std::string readme = source_file("README.md");
  for (const char *name : examples) {
    SCOPED_TRACE(name);
    const std::string expected = source_file(std::string("tests/golden/files/") + name + ".out");
    ASSERT_FALSE(expected.empty());
    vektest::run_result r = vektest::run_vekhost(
        {"run", std::string(VEK_TEST_SOURCE_DIR) + "/examples/files/" + name + ".lua"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
    const std::string command = "    build/bin/vekhost run examples/files/" + std::string(name) + ".lua\n";
    size_t at = readme.find(command);
    ASSERT_NE(at, std::string::npos);
    const std::string output = "\nprints:\n\n" + quoted(expected);
    EXPECT_EQ(readme.compare(at + command.size(), output.size(), output), 0);
  }
}

TEST(FileExamples, TagsetsTakeFilerefsToo) {
  vektest::run_result bad = vektest::run_vekhost({"tagset", "--fileref", "9X=/", "a.lua", "b.jsonl"});
  EXPECT_EQ(bad.exit_status, 2);
  EXPECT_NE(bad.err.find("--fileref takes NAME=PATH"), std::string::npos) << bad.err;
  vektest::run_result missing = vektest::run_vekhost({"run", "--fileref", "IN=/no/such/path", "x.lua"});
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_NE(missing.err.find("does not exist"), std::string::npos) << missing.err;
}

}  // namespace
