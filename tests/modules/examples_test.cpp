/*
 * The examples of running scripts run through vekhost as the README
 * shows them: each prints exactly its golden text, and the README quotes
 * that text under the example's command.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/modules/module_fixture.h"
#include "tests/modules/source_text.h"

namespace {

using vektest::quoted;
using vektest::source_file;

/* Each example's path under examples/ without ".lua"; its golden text is
 * named after its last part. */
const char *const examples[] = {"libraries/vekz",    "libraries/base64",  "libraries/macros",
                                "libraries/formats", "libraries/logging", "guards",
                                "libraries/zip"};

std::string base_name(const std::string &path) { return path.substr(path.rfind('/') + 1); }

std::string golden(const std::string &name) {
  return source_file("tests/golden/examples/" + name + ".out");
}

TEST(Examples, EachPrintsItsGoldenText) {
  for (const char *name : examples) {
    SCOPED_TRACE(name);
    const std::string expected = golden(base_name(name));
    ASSERT_FALSE(expected.empty());
    vektest::run_result r = vektest::run_vekhost(
        {"run", std::string(VEK_TEST_SOURCE_DIR) + "/examples/" + name + ".lua"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
  }
}

TEST(Examples, TheReadmeQuotesEachCommandWithItsOutput) {
  const std::string readme = source_file("README.md");
  ASSERT_FALSE(readme.empty());
  for (const char *name : examples) {
    SCOPED_TRACE(name);
    const std::string command =
        "    build/bin/vekhost run examples/" + std::string(name) + ".lua\n";
    size_t at = readme.find(command);
    ASSERT_NE(at, std::string::npos);
    const std::string output = "\nprints:\n\n" + quoted(golden(base_name(name)));
    EXPECT_EQ(readme.compare(at + command.size(), output.size(), output), 0)
        << "the README's text after " << command << "is not\n" << output;
  }
}

}  // namespace
