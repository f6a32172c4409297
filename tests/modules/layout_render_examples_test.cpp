/*
 * The sales page rendered and described as the README shows it: its trace,
 * page and description are the golden files of examples/layouts/, the page
 * is HTML that xmllint takes, its texts are escaped and its replayed tables
 * are there.
 */
#include <filesystem>
#include <string>

#include "tests/modules/layout_render_fixture.h"
#include "tests/modules/source_text.h"
#include "tests/support/file_text.h"

namespace vektest {
namespace {

// Renders and describes the shipped sales layout, compares the results with the files in
// examples/layouts/ and checks that the README quotes the same commands. These strings are only
// searched for in the README, never run. The render test spells out the same arguments with its
// own store and output folders, so a change to the command has to be made in both places.
const std::string render_command =
    "build/bin/vekhost layout render sales examples/layouts/sales.jsonl --store /tmp/layouts "
    "--set month=December --macro prepared_by=Ann --today 2026-12-30 --out /tmp/layouts/page";
const std::string describe_command = "build/bin/vekhost layout describe sales --store /tmp/layouts";

class layout_render_examples_test : public ::testing::Test {
 protected:
  // Rendering and describing need the stored template. A fatal failure here makes gtest skip the
  // test body, so a broken compile is not reported as a wrong page.
  void SetUp() override {
    run_result compiled = run_vekhost({"layout", "compile", source_dir + "/examples/layouts/sales.layout",
                                       "--store", store()});
    ASSERT_EQ(compiled.exit_status, 0) << compiled.out;
  }
  std::string store() const { return folder_.path().string(); }
  std::string out() const { return (folder_.path() / "page").string(); }

  const std::string source_dir = VEK_TEST_SOURCE_DIR;
  temp_folder folder_{"vek-render-example"};
};

TEST_F(layout_render_examples_test, TheSalesPageRendersAsItsGoldenFiles) {
  // --today fixes the date the page shows; with the current date the golden files would match on
  // one day only.
  run_result r = run_vekhost({"layout", "render", "sales", source_dir + "/examples/layouts/sales.jsonl",
                              "--store", store(), "--set", "month=December", "--macro",
                              "prepared_by=Ann", "--today", "2026-12-30", "--out", out()});
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  // A successful render prints nothing: its results are the trace and the page in the output
  // folder.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(read_file(out() + "/trace.jsonl"), source_file("examples/layouts/sales.trace.jsonl"));
  std::string page = read_file(out() + "/layout.html");
  EXPECT_EQ(page, source_file("examples/layouts/sales.html"));
  // Messages of xmllint are merged into the output and its exit status is printed last, so "0\n"
  // means that it succeeded and had nothing to say.
  EXPECT_EQ(shell_output("xmllint --html --noout " + out() + "/layout.html 2>&1; echo $?"), "0\n");
  // These stay checked even if the golden page is regenerated without them. They cover titles,
  // variables, the macro, the image and replayed table cells.
  for (const char *shown : {"<p>Monthly sales: North</p>", "<p class=\"BodyDate\">2026-12-30</p>",
                            "<p class=\"PageNo\">1</p>", "<p>Prepared by Ann</p>",
                            "<p>Region: North</p>", "<p>Sales and returns for December</p>",
                            "<img src=\"returns.png\" alt=\"\">", "<td>Baker &amp; Sons</td>",
                            "<td>&lt;Northwind&gt;</td>", "<th>Reason</th>", "<td>12</td>"})
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
}

TEST_F(layout_render_examples_test, TextsFromTitlesVariablesAndEntriesAreEscaped) {
  // The event named <td> lies between the start and end of Sales.Summary, the path that the layout
  // selects, so it is replayed. Its name becomes a class attribute and its value the content,
  // which tests escaping in both places.
  std::string events = folder_.write("e.jsonl",
      "{\"event\": \"system_title\", \"vars\": {\"value\": \"<b>&\"}}\n"
      "{\"event\": \"output\", \"vars\": {\"state\": \"start\", \"path\": \"Sales.Summary\"}}\n"
      "{\"event\": \"<td>\", \"vars\": {\"value\": \"<script>\"}}\n"
      "{\"event\": \"output\", \"vars\": {\"state\": \"end\"}}\n").string();
  std::string source = folder_.write("t.layout",
      "DYNAMIC v; REGION; ENTRYTITLE _title1_; ENTRY v; SELECT Sales.Summary; ENDREGION;").string();
  ASSERT_EQ(run_vekhost({"layout", "compile", source, "--store", store()}).exit_status, 0);
  run_result r = run_vekhost({"layout", "render", "t", events, "--store", store(), "--set",
                              "v=\"a'b\"", "--out", out()});
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  std::string page = read_file(out() + "/layout.html");
  EXPECT_NE(page.find("<p class=\"SystemTitle\">&lt;b&gt;&amp;</p>"), std::string::npos) << page;
  EXPECT_NE(page.find("<p>&quot;a&#39;b&quot;</p>"), std::string::npos) << page;
  EXPECT_NE(page.find("<div class=\"&lt;td&gt;\">&lt;script&gt;</div>"), std::string::npos) << page;
  // Looks at the whole page, so an unescaped copy in a place not checked above fails too.
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST_F(layout_render_examples_test, TheReadmeQuotesTheRenderAndTheDescription) {
  const std::string readme = source_file("README.md");
  EXPECT_NE(readme.find("    " + render_command + "\n"), std::string::npos);
  run_result described = run_vekhost({"layout", "describe", "sales", "--store", store()});
  ASSERT_EQ(described.exit_status, 0) << described.err;
  EXPECT_EQ(described.out, source_file("examples/layouts/sales.describe.out"));
  run_result json = run_vekhost({"layout", "describe", "sales", "--store", store(), "--json"});
  ASSERT_EQ(json.exit_status, 0) << json.err;
  EXPECT_EQ(json.out, source_file("examples/layouts/sales.describe.jsonl"));
  // The command, the blank lines and the quoted text are searched as one block, so the README must
  // show the description directly under its command.
  const std::string block = "    " + describe_command + "\n\nprints:\n\n" +
                            quoted(source_file("examples/layouts/sales.describe.out"));
  EXPECT_NE(readme.find(block), std::string::npos) << "the README quotes\n" << block;
}

}  // namespace
}  // namespace vektest
