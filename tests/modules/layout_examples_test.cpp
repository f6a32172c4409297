/*
 * vekhost layout as a user runs it: the sales page example compiled,
 * listed and dumped as its golden texts and the README show them, layouts
 * stored again by dump --restored byte for byte as compile stored them,
 * and the exit status and message of bad sources, damaged templates and
 * bad usage.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hostkernel/json.h"
#include "tests/modules/module_fixture.h"
#include "tests/modules/source_text.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// Runs the vekhost layout commands against a temporary store and checks the exit status, the
// printed text and the bytes of the stored .tpl files. The commands share nothing but that store
// folder, so a test compiles a source before it lists, dumps or damages the template. Long
// expected texts come from golden files that the README is held to as well; short ones stand in
// the tests. Failures of a source or template give status 1 with the message in out, while bad
// usage gives status 2 with the message in err.
const std::string example = std::string(VEK_TEST_SOURCE_DIR) + "/examples/layouts/sales.layout";

// The README test quotes these same files, so a change in what a command prints has to reach both
// the golden file and the README.
std::string golden(const std::string &name) { return source_file("tests/layout/golden/" + name); }

// gtest builds a new fixture object for each test, so a test starts with its own folder_. Sources
// and templates lie side by side in it: page.layout compiles to page.tpl.
class layout_examples_test : public ::testing::Test {
 protected:
  temp_folder folder_{"vek-layout-cli"};
  std::string store() const { return folder_.path().string(); }
  // Reads in binary mode so that stored bytes compare unchanged. A file that cannot be opened
  // gives an empty string, so two missing files would compare equal; callers therefore assert the
  // exit status of the commands that write the files first.
  std::string bytes_of(const std::string &file) const {
    std::ifstream in(folder_.path() / file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(layout_examples_test, TheSalesPageCompilesListsAndDumpsAsItsGoldenTexts) {
  // The compile has to come first, since list and dump read the template it stores.
  run_result compiled = run_vekhost({"layout", "compile", example, "--store", store()});
  EXPECT_EQ(compiled.exit_status, 0) << compiled.err;
  EXPECT_EQ(compiled.out, golden("sales.compile.out"));
  run_result listed = run_vekhost({"layout", "list", "--store", store()});
  EXPECT_EQ(listed.exit_status, 0) << listed.err;
  EXPECT_EQ(listed.out, golden("sales.list.out"));
  run_result dumped = run_vekhost({"layout", "dump", "sales", "--store", store()});
  EXPECT_EQ(dumped.exit_status, 0) << dumped.err;
  EXPECT_EQ(dumped.out, golden("sales.dump.out"));

  /* With --json standard output holds the JSON and nothing else. */
  run_result json = run_vekhost({"layout", "dump", "sales", "--store", store(), "--json"});
  EXPECT_EQ(json.exit_status, 0) << json.err;
  EXPECT_EQ(json.out, golden("sales.json"));
  hk::json::value doc;
  hk::json::parse_error error;
  // Equality with the golden text does not show that the text is valid JSON, so it is parsed too.
  // The assertion stops the test before a failed parse is searched.
  ASSERT_TRUE(hk::json::parse(json.out, &doc, &error)) << error.message << " at " << error.offset;
  // The loop below dereferences this value, so its absence has to end the test here.
  ASSERT_NE(doc.find("trees"), nullptr);
  for (const char *tree : {"page_header", "page_footer", "by_group", "entries", "root"})
    EXPECT_NE(doc.find("trees")->find(tree), nullptr) << tree;
  EXPECT_EQ(doc.find("name")->text, "sales");
}

// Runs no command: the README is compared with the golden files, and the test above ties those
// files to what vekhost really prints.
TEST_F(layout_examples_test, TheReadmeQuotesEachCommandWithItsOutput) {
  const std::string readme = source_file("README.md");
  struct Case {
    const char *command;
    const char *golden;
  } cases[] = {
      {"build/bin/vekhost layout compile examples/layouts/sales.layout --store /tmp/layouts",
       "sales.compile.out"},
      {"build/bin/vekhost layout list --store /tmp/layouts", "sales.list.out"},
      {"build/bin/vekhost layout dump sales --store /tmp/layouts", "sales.dump.out"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    // The closing newline makes the match cover the whole command line. Without it a README line
    // that goes on after the store folder, say with --json, would match as well.
    const std::string command = "    " + std::string(c.command) + "\n";
    size_t at = readme.find(command);
    // Needed before the sum below: npos plus the command's length would wrap round to a small,
    // valid position.
    ASSERT_NE(at, std::string::npos);
    const std::string output = "\nprints:\n\n" + quoted(golden(c.golden));
    // Compares from the end of the command line, so the output has to follow it directly and not
    // merely occur somewhere in the README.
    EXPECT_EQ(readme.compare(at + command.size(), output.size(), output), 0)
        << "the README's text after " << command << "is not\n" << output;
  }
}

TEST_F(layout_examples_test, DumpRestoredGivesTheBytesCompileStored) {
  const std::vector<std::string> sources = {
      source_file("examples/layouts/sales.layout"),
      "REGION; NEWPAGE;",
      "REGION / WIDTH=50 PCT COLUMNS=2; ENTRYTITLE 'Sales'; ENDREGION;",
      "BYGROUPREGION; ENTRY 'x' _byline_; ENDBYGROUPREGION; ENTRYFOOTNOTE 'F';",
      "REGION / ADVANCE=PROC; IMAGE 'a.png' / JUST='c'; SELECT a.b#2 (WHERE (x = 1)) c / "
      "WHERE=(y > 2) STYLE=t; SELECT _ALL_;",
      "STYLE=Table[font_size=10pt]; REGION / STYLE=s{color=red}; HEADERREGION; DATE; "
      "ENDHEADERREGION; FOOTERREGION; PAGENO; ENDFOOTERREGION;",
  };
  for (size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(sources[i]);
    // The template takes its name from the source file, so source 0 becomes example0.tpl and the
    // index keeps the sources from replacing one another.
    std::string name = "example" + std::to_string(i);
    std::string path = folder_.write(name + ".layout", sources[i]).string();
    run_result compiled = run_vekhost({"layout", "compile", path, "--store", store()});
    ASSERT_EQ(compiled.exit_status, 0) << compiled.out;
    // The ending .restored keeps the dump from writing over example0.tpl, the file it is compared
    // with.
    std::string restored = (folder_.path() / (name + ".restored")).string();
    run_result dumped =
        run_vekhost({"layout", "dump", name, "--store", store(), "--restored", restored});
    ASSERT_EQ(dumped.exit_status, 0) << dumped.out;
    EXPECT_EQ(bytes_of(name + ".restored"), bytes_of(name + ".tpl"));
  }
}

TEST_F(layout_examples_test, BadSourcesStoreNothingAndKeepTheEarlierTemplate) {
  std::string good = folder_.write("page.layout", "REGION; ENTRY 'kept';").string();
  ASSERT_EQ(run_vekhost({"layout", "compile", good, "--store", store()}).exit_status, 0);
  const std::string kept = bytes_of("page.tpl");
  // Positions are line and column, both counted from 1. In "REGION / COLUMNS;" the semicolon is
  // character 17, hence :1:17:. An unclosed string is reported at its opening quote, 2:7, not
  // where the text ends. The third source is well formed but misplaced: a PAGEHEADERREGION does
  // not count as an enclosing REGION.
  struct Case {
    const char *source;
    const char *error;
  } cases[] = {
      {"REGION / COLUMNS;", ":1:17: found \";\" where \"=\" is expected\n"},
      {"REGION;\nENTRY 'abc", ":2:7: a quoted string is not closed\n"},
      {"PAGEHEADERREGION;\nENTRY 'x';\nHEADERREGION;",
       ":3:1: at \"HEADERREGION\": HEADERREGION has no enclosing REGION.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    // Writes over page.layout on purpose: the same name makes page.tpl the file a wrong store
    // would replace.
    std::string path = folder_.write("page.layout", c.source).string();
    run_result r = run_vekhost({"layout", "compile", path, "--store", store()});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "ERROR: " + path + c.error);
    EXPECT_EQ(bytes_of("page.tpl"), kept);
  }
  // The cases above had an earlier template to keep. Here there is none, and a failed compile must
  // not leave a new file either.
  std::string other = folder_.write("other.layout", "ENTRY;").string();
  EXPECT_EQ(run_vekhost({"layout", "compile", other, "--store", store()}).exit_status, 1);
  EXPECT_FALSE(fs::exists(folder_.path() / "other.tpl"));
}

TEST_F(layout_examples_test, TraceLogsTheLayoutMethodsAsTheyAreEnteredAndLeft) {
  std::string path = folder_.write("one.layout", "REGION;").string();
  run_result r = run_vekhost({"layout", "compile", path, "--store", store(), "--trace"});
  EXPECT_EQ(r.exit_status, 0);
  // One REGION statement takes three entries into reduce. All of them lie between entering and
  // leaving compile_template, and store is entered only after that; the exact comparison fixes
  // both the count and the order.
  std::string reduce = "TRACE: TEMPLATE.LAYOUT method reduce (262): Entered.\n"
                       "TRACE: TEMPLATE.LAYOUT method reduce (262): Exited.\n";
  EXPECT_EQ(r.out, "TRACE: TEMPLATE.LAYOUT method compile_template (522): Entered.\n" + reduce +
                       reduce + reduce +
                       "TRACE: TEMPLATE.LAYOUT method compile_template (522): Exited.\n"
                       "TRACE: TEMPLATE.LAYOUT method store (183): Entered.\n"
                       "TRACE: TEMPLATE.LAYOUT method store (183): Exited.\n"
                       "NOTE: The layout one was compiled from 1 statement into 1 node and stored "
                       "in the item store as one.tpl.\n");
}

TEST_F(layout_examples_test, DamagedTemplatesAreNamedWithWhatIsWrong) {
  std::string path = folder_.write("page.layout", "REGION; ENTRY 'x';").string();
  ASSERT_EQ(run_vekhost({"layout", "compile", path, "--store", store()}).exit_status, 0);
  const std::string bytes = bytes_of("page.tpl");
  // Each case is built from the intact bytes, not from the damage before it. The four zero bytes
  // need the counted string constructor, because a literal would end at its first zero, and the
  // message must report exactly that count.
  struct Case {
    const char *what;
    std::string bytes;
    const char *message;
  } cases[] = {
      {"cut short", bytes.substr(0, bytes.size() - 6), "end early."},
      {"bytes after the trees", bytes + std::string(4, '\0'),
       "4 bytes follow the stored layout trees."},
      {"not a template", "hello", "is not a stored template."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    folder_.write("page.tpl", c.bytes);
    run_result r = run_vekhost({"layout", "dump", "page", "--store", store()});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.out.find("ERROR: The template page cannot be loaded: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    // Listing has to notice the damage too, with its own wording and the same status 1.
    run_result listed = run_vekhost({"layout", "list", "--store", store()});
    EXPECT_EQ(listed.exit_status, 1);
    EXPECT_NE(listed.out.find("ERROR: The template page is damaged: "), std::string::npos)
        << listed.out;
  }
}

TEST_F(layout_examples_test, BadUsageIsExitStatusTwo) {
  // The source is valid, so status 2 can only come from the arguments.
  std::string source = folder_.write("page.layout", "REGION;").string();
  // A store folder that does not exist, and names such as 1bad or no/such, count as usage errors
  // and not as failures of status 1.
  const std::vector<std::vector<std::string>> cases = {
      {"layout"},
      {"layout", "frobnicate"},
      {"layout", "compile"},
      {"layout", "compile", source, "--store", store() + "/missing"},
      {"layout", "compile", source, "--name", "1bad", "--store", store()},
      {"layout", "compile", source, "--bogus"},
      {"layout", "list", "--store"},
      {"layout", "dump", "no/such", "--store", store()},
      {"layout", "dump", "--store", store()},
      {"layout", "dump", "page", "--restored"},
  };
  for (const auto &args : cases) {
    std::string shown;
    for (const std::string &a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    run_result r = run_vekhost(args);
    EXPECT_EQ(r.exit_status, 2) << r.err;
    EXPECT_FALSE(r.err.empty());
  }
  // Help that was asked for is no error: it goes to out with status 0.
  run_result help = run_vekhost({"layout", "--help"});
  EXPECT_EQ(help.exit_status, 0);
  for (const char *sub : {"layout compile SOURCE", "layout list", "layout dump NAME"})
    EXPECT_NE(help.out.find(sub), std::string::npos) << sub;
}

}  // namespace
}  // namespace vektest
