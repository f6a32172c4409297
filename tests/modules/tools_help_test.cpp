/*
 * The scripts of tools/ as a user first meets them: --help describes each
 * on standard output and exits 0, doing nothing else (no build folder or
 * download under the name "--help"); an option a script does not know is
 * a usage error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/modules/module_fixture.h"

namespace {

const std::filesystem::path source_dir = VEK_TEST_SOURCE_DIR;

struct tool_case {
  const char *script;
  const char *described;  /* a text its help holds */
};

const tool_case tools[] = {
    {"tools/vek", "tools/vek demo"},
    {"tools/setup.sh", "Usage: tools/setup.sh [BUILD_DIR]"},
    {"tools/fetch_lua_source.sh", "Usage: tools/fetch_lua_source.sh DEST"},
    {"tools/fuzz.sh", "Usage: tools/fuzz.sh [SECONDS] [NAME...]"},
};

TEST(Tools, HelpDescribesEachScriptAndDoesNothingElse) {
  for (const tool_case &tool : tools) {
    for (const char *option : {"--help", "-h"}) {
      SCOPED_TRACE(std::string(tool.script) + " " + option);
      vektest::run_result r = vektest::run_program(source_dir / tool.script, {option});
      EXPECT_EQ(r.exit_status, 0) << r.err;
      EXPECT_NE(r.out.find(tool.described), std::string::npos) << r.out;
      EXPECT_EQ(r.err, "");
      EXPECT_FALSE(std::filesystem::exists(source_dir / option));
    }
  }
}

TEST(Tools, AnUnknownOptionIsAUsageError) {
  for (const tool_case &tool : tools) {
    SCOPED_TRACE(tool.script);
    vektest::run_result r = vektest::run_program(source_dir / tool.script, {"--frobnicate"});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.err, "");
    EXPECT_FALSE(std::filesystem::exists(source_dir / "--frobnicate"));
  }
}

}  // namespace
