/*
 * vekhost run as a user runs it: scripts by path and by run name, run
 * options, the log on standard output and the exit status.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/modules/module_fixture.h"

namespace {

namespace fs = std::filesystem;

// Starts vekhost run as a child process on a folder tree made afresh for each test, and judges it
// by its output and exit status. SetUp creates the tree, the tests put Lua files into it with
// write, run starts the host on them, and TearDown removes the tree again. The tests hold the host
// to three exit statuses: 0 for a script that ran, 1 for one that failed or was not found, and 2
// for bad usage.
class VekhostRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array, and root can
    // be taken from it only after the call.
    char pattern[] = "/tmp/vekhost-run-XXXXXX";
    // On failure gtest skips the test body but still calls TearDown, which then works with an
    // empty root.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    fs::create_directories(root / "scripts");
    fs::create_directories(root / "store");
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload does not throw, so a folder that cannot be removed does not fail the
    // test.
    fs::remove_all(root, ignored);
  }
  void write(const fs::path &path, const std::string &text) {
    // The temporary stream is closed at the end of this statement, so the text is flushed before a
    // child process opens the file.
    std::ofstream(path, std::ios::binary) << text;
  }
  vektest::run_result run(std::vector<std::string> args) {
    // args is a copy, so the caller's list stays as it was; an empty list becomes plain "run".
    args.insert(args.begin(), "run");
    return vektest::run_vekhost(args);
  }
  fs::path root;
};

TEST_F(VekhostRun, RunsTheShippedExample) {
  auto r = run({std::string(VEK_TEST_SOURCE_DIR) + "/examples/hello.lua", "name=World", "count=2"});
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "Hello, World! (1 of 2)\n"
            "Hello, World! (2 of 2)\n"
            "squares: 1 4 9 16 25\n"
            "one third is 0.33333333333333\n");
}

TEST_F(VekhostRun, OptionsBecomeFieldsOfTheScriptsArgument) {
  write(root / "scripts" / "opts.lua",
        "local o = ...\n"
        "local keys = {}\n"
        "for k, v in pairs(o) do keys[#keys + 1] = k .. '=' .. type(v) .. ':' .. tostring(v) end\n"
        "table.sort(keys)\n"
        "print(table.concat(keys, ' '))\n");
  auto r = run({"--scripts", (root / "scripts").string(), "opts", "Count=3", "ratio=-2.5",
                "Title=Q3 report", "code=12a", "empty="});
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  // Names arrive in lower case while values keep theirs: Count=3 becomes the number count, and
  // Title keeps "Q3 report". Text that is not wholly a number, such as 12a, stays a string, and
  // empty= leaves no field at all. The script sorts its keys because pairs promises no order.
  EXPECT_EQ(r.out, "code=string:12a count=number:3 ratio=number:-2.5 title=string:Q3 report\n");
}

TEST_F(VekhostRun, SettingsReachTheHostsServices) {
  /* The HTTP extension reads its time limit at each request: an integer it
   * takes, a text it refuses; a port that refuses connections ends the
   * request it took. */
  write(root / "scripts" / "limit.lua",
        "local c = vekhttp.create('http://127.0.0.1:1/')\n"
        "print(c:get({}))\n");
  struct row {
    const char *setting;
    const char *said;
  } rows[] = {
      {"JVHTTP.TIMEOUT=5", "nil ERROR: The HTTP request failed: Failed to connect to 127.0.0.1 port 1"},
      {"jvhttp.timeout=5s",
       "nil ERROR: The host setting JVHTTP.TIMEOUT does not hold a value the HTTP extension can use."},
      {"JVHTTP.CONNECT_TIMEOUT=-1",
       "nil ERROR: The host setting JVHTTP.CONNECT_TIMEOUT does not hold a value the HTTP "
       "extension can use."},
  };
  for (const row &r : rows) {
    auto out = run({"--setting", r.setting, (root / "scripts" / "limit.lua").string()});
    // A refused setting or connection still gives status 0: get returns nil and a message, which
    // the script prints, instead of raising an error.
    EXPECT_EQ(out.exit_status, 0) << out.out << out.err;
    // rfind from position 0 is a test for a prefix, which leaves the rest of the connection
    // message free to vary. The second row also shows that a setting named in lower case is
    // reported in upper case.
    EXPECT_EQ(out.out.rfind(r.said, 0), 0u) << r.setting << ": " << out.out;
  }
}

TEST_F(VekhostRun, FindsRunNamesInTheFolderAndTheItemStore) {
  write(root / "scripts" / "summary.lua", "print('from the folder')\n");
  write(root / "store" / "tagsets.listing.lua", "print('from the store')\n");
  // The run name reports.summary is answered by summary.lua in the folder, while in the store the
  // name listing is answered by tagsets.listing.lua.
  auto folder = run({"--scripts", (root / "scripts").string(), "reports.summary"});
  EXPECT_EQ(folder.exit_status, 0) << folder.out << folder.err;
  EXPECT_EQ(folder.out, "from the folder\n");
  auto store = run({"--store", (root / "store").string(), "listing"});
  EXPECT_EQ(store.exit_status, 0) << store.out << store.err;
  EXPECT_EQ(store.out, "from the store\n");
}

TEST_F(VekhostRun, AFailedRunSaysWhyAndExitsWithOne) {
  write(root / "scripts" / "syntax.lua", "local x =\n");
  write(root / "scripts" / "runtime.lua", "local t = nil\nprint(t.field)\n");
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  // The rows fail at three stages: compiling, running and finding the script. Each needs at least
  // one argument, since args.back() labels its failures.
  const std::vector<Case> cases = {
      {{(root / "scripts" / "syntax.lua").string()}, "syntax error"},
      {{(root / "scripts" / "runtime.lua").string()}, "attempt to index"},
      {{"--scripts", (root / "scripts").string(), "nowhere"}, "nowhere"},
  };
  for (const Case &c : cases) {
    auto r = run(c.args);
    EXPECT_EQ(r.exit_status, 1) << c.args.back();
    // A failed run reports on standard output, where the log goes; usage errors are looked for on
    // standard error instead.
    EXPECT_NE(r.out.find("ERROR:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
  }
  auto traceback = run({(root / "scripts" / "runtime.lua").string()});
  EXPECT_NE(traceback.out.find("stack traceback:"), std::string::npos) << traceback.out;
}

TEST_F(VekhostRun, BadUsageExitsWithTwo) {
  // A scripts folder that does not exist counts as bad usage, whereas an unknown name in an
  // existing folder is a failed run with status 1.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--scripts"},
      {"--scripts", (root / "no-such-folder").string(), "x"},
      {"--frobnicate", "x"},
      {"x", "no-equals-sign"},
      {"x", "=value"},
      {"--setting"},
      {"--setting", "JVHTTP.TIMEOUT", "x"},
      {"--setting", "=5", "x"},
  };
  for (const auto &args : cases) {
    auto r = run(args);
    // The empty row has no args[0] to read, hence the label of its own.
    EXPECT_EQ(r.exit_status, 2) << (args.empty() ? "(none)" : args[0]);
    EXPECT_NE(r.err.find("usage: vekhost run"), std::string::npos) << r.err;
  }
}

}  // namespace
