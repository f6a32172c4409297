/*
 * vekhost graph as a user runs it: the README's example, the pictures and
 * pages checked by real readers (pngcheck, file, xmllint, Python's
 * html.parser), and bad usage that writes nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/modules/graph_fixture.h"
#include "tests/modules/readme_quote.h"

namespace {

namespace fs = std::filesystem;

// Drives the graph command of vekhost in a scratch folder and judges it by its exit status, its
// two output streams and the files it leaves under out/graph. graph() puts the subcommand in front
// of a test's arguments, check_page() hands the finished folder to a Python script, and
// as_readme() turns the scratch path into a fixed one so that whole outputs can be compared. The
// fixture adds no state to the inherited root_, so a test has to call graph() before it looks at
// any file. Where a run should succeed, its status is asserted first, which stops the test before
// it reads files that a failed run would not have written.
class GraphCommand : public vektest::scratch_folder_test {
 protected:
  // This only builds the path and creates nothing, so a test may take the folder's absence as
  // proof that the command wrote nothing.
  std::string out() const { return (root_ / "out/graph").string(); }
  vektest::run_result graph(std::vector<std::string> args) {
    args.insert(args.begin(), "graph");
    return vektest::run_vekhost(args);
  }
  // type is the picture format the page should use and count the number of pictures expected in
  // it; both reach the script as text after the folder.
  vektest::run_result check_page(const std::string &type, int count) {
    return vektest::run_program("/usr/bin/python3",
                                {std::string(VEK_TEST_SOURCE_DIR) + "/tests/graph/graph_page_check.py",
                                 out(), type, std::to_string(count)});
  }
  /* The output with the test's folder named as the README names it. */
  std::string as_readme(std::string text) const {
    const std::string from = out();
    // The search starts again from the front after each replacement. It ends because the text gets
    // shorter each time: "out/graph" is only the tail of the path being replaced.
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), "out/graph");
    return text;
  }
};

TEST_F(GraphCommand, TheReadmeExampleWritesTwoPicturesAndTheirPage) {
  auto r = graph({"--out", out(), vektest::example_report(), "bar", "line"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(vektest::readme_quotes(
      "build/bin/vekhost graph --out out/graph examples/graphs/sales.json bar line", "prints:",
      as_readme(r.out)));
  // Both pictures go to one pngcheck run, so a single exit status covers the pair. The second
  // graph's file is the report's name with a 1 added.
  auto png = vektest::run_program("/usr/bin/pngcheck", {out() + "/sales.png", out() + "/sales1.png"});
  EXPECT_EQ(png.exit_status, 0) << png.out;
  auto page = check_page("png", 2);
  EXPECT_EQ(page.exit_status, 0) << page.out << page.err;
  // The two lines are searched for as one string, which also fixes the order of the pictures.
  // 640x480 is the size when neither --width nor --height is given.
  EXPECT_NE(page.out.find("sales.png png 640x480\nsales1.png png 640x480\n"), std::string::npos)
      << page.out;
}

TEST_F(GraphCommand, TraceLinesAndTimingNotesAreLoggedOnlyWhenAsked) {
  struct log_case {
    std::vector<std::string> options;
    bool trace, timing;
  };
  const std::string trace = "TRACE: MARKUP.TARNGRAPHVIEW method setup (733): Entered.";
  const std::string timing = " Begin server:RENDER.";
  // All four combinations are run, so each option is seen to switch on its own lines and not the
  // other's. The rounds share one output folder, so the later ones also show that a run succeeds
  // over existing files.
  for (const log_case &c : {log_case{{}, false, false}, log_case{{"--trace"}, true, false},
                            log_case{{"--timing"}, false, true},
                            log_case{{"--trace", "--timing"}, true, true}}) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--out", out(), vektest::example_report(), "bar"});
    auto r = graph(args);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // Comparing the search result with the flag checks both directions: the line must be there
    // when asked for and missing when not.
    EXPECT_EQ(r.err.find(trace) != std::string::npos, c.trace) << r.err;
    EXPECT_EQ(r.err.find(timing) != std::string::npos, c.timing) << r.err;
    EXPECT_EQ(r.out.find("TRACE:"), std::string::npos) << "the log stays on standard error";
  }
}

TEST_F(GraphCommand, SvgPicturesAreXmlOfTheirSize) {
  auto r = graph({"--out", out(), "--device", "svg", "--width", "320", "--height", "200",
                  vektest::example_report(), "pie"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  // With --noout xmllint parses the file and prints no copy of it, so the exit status alone says
  // whether the XML is well formed.
  auto xml = vektest::run_program("/usr/bin/xmllint", {"--noout", out() + "/sales.svg"});
  EXPECT_EQ(xml.exit_status, 0) << xml.err;
  auto page = check_page("svg", 1);
  EXPECT_EQ(page.exit_status, 0) << page.out << page.err;
}

TEST_F(GraphCommand, InlinePicturesAreDataUrisAndNoFileIsLeft) {
  // The description holds angle brackets and double quotes because it ends up inside a quoted HTML
  // attribute, where a bare quote would end the value early.
  auto r = graph({"--out", out(), "--inline", "--description", "Sales <by> \"quarter\"",
                  vektest::example_report(), "bar"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(as_readme(r.out), "wrote out/graph/index.html\n");
  auto page = check_page("png", 1);
  EXPECT_EQ(page.exit_status, 0) << page.out << page.err;
  const std::string html = vektest::file_bytes(out() + "/index.html");
  EXPECT_NE(html.find("alt=\"Sales &lt;by&gt; &quot;quarter&quot;\""), std::string::npos) << html;
  // A default-constructed directory_iterator is the end position, so the distance is the number of
  // entries. One entry means index.html and no picture beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(out()), fs::directory_iterator()), 1);
}

TEST_F(GraphCommand, DocumentsAndPrintersGetAPagePerGraph) {
  struct page_case {
    const char *dest;
    const char *file;
    const char *kind;       /* what file(1) says */
  };
  for (const page_case &c : {page_case{"document", "document.pdf", "PDF document, version 1.5, 2 pages"},
                             page_case{"printer", "printer.ps", "PostScript document"}}) {
    // Each destination starts without a folder, so a file from the round before cannot satisfy the
    // checks.
    fs::remove_all(out());
    auto r = graph({"--out", out(), "--dest", c.dest, vektest::example_report(), "bar", "pie"});
    ASSERT_EQ(r.exit_status, 0) << c.dest << r.err;
    EXPECT_EQ(as_readme(r.out), std::string("wrote out/graph/") + c.file + "\n");
    auto f = vektest::run_program("/usr/bin/file", {"-b", out() + "/" + c.file});
    // rfind with position 0 can match only at the start, which makes this a prefix test; file may
    // add more text after the kind.
    EXPECT_EQ(f.out.rfind(c.kind, 0), 0u) << f.out;
  }
  // The printer case runs last and the folder is cleared only at the start of a round, so its file
  // is still here. The page comment in the PostScript shows one page for each of the two graphs.
  EXPECT_NE(vektest::file_bytes(out() + "/printer.ps").find("%%Pages: 2"), std::string::npos);
}

TEST_F(GraphCommand, AScriptDestinationListsItsPicturesInXml) {
  auto r = graph({"--out", out(), "--dest", "script", vektest::example_report(), "bar", "pie"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(as_readme(r.out),
            "wrote out/graph/sales.png\nwrote out/graph/sales1.png\nwrote out/graph/index.xml\n");
  // XPath counts from 1, so image[2] is the pie chart's entry. Its url is a bare file name,
  // relative to the folder that holds index.xml, and xmllint adds the final newline.
  auto xml = vektest::run_program("/usr/bin/xmllint", {"--xpath", "string(//image[2]/@url)",
                                                       out() + "/index.xml"});
  EXPECT_EQ(xml.exit_status, 0) << xml.err;
  EXPECT_EQ(xml.out, "sales1.png\n");
}

TEST_F(GraphCommand, TheReadmeTagsetExampleWritesAFigurePerPicture) {
  const std::string tagset = std::string(VEK_TEST_SOURCE_DIR) + "/examples/graphs/images.lua";
  const std::string g = (root_ / "out/g").string();
  auto r = graph({"--out", g, "--dest", "script", "--tagset", tagset, vektest::example_report(), "bar",
                  "line"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  std::string shown = r.out;
  // as_readme() knows only the out/graph path, so the same replacement is done here for this
  // test's own folder.
  for (size_t at; (at = shown.find(g)) != std::string::npos;) shown.replace(at, g.size(), "out/g");
  EXPECT_TRUE(vektest::readme_quotes(
      "build/bin/vekhost graph --out out/g --dest script --tagset examples/graphs/images.lua "
      "examples/graphs/sales.json bar line",
      "prints:", shown));
  // The README has to hold this sentence and the quoted file word for word, so a change in the
  // tagset's output means changing the README too.
  const std::string body = "and `out/g/body.out` holds:\n\n" + vektest::quoted(vektest::file_bytes(g + "/body.out"));
  EXPECT_NE(vektest::source_file("README.md").find(body), std::string::npos) << body;
  auto png = vektest::run_program("/usr/bin/pngcheck", {g + "/sales.png", g + "/sales1.png"});
  EXPECT_EQ(png.exit_status, 0) << png.out;
  // With a tagset the result goes to body.out, and the usual XML list is not written as well.
  EXPECT_FALSE(fs::exists(g + "/index.xml"));
}

TEST_F(GraphCommand, ATagsetsFailureFailsTheRun) {
  fs::create_directories(root_ / "ts");
  // The script loads without trouble and fails only when do_event is called, so the error arises
  // while the graph is being written. Its message is what the test then looks for on standard
  // error.
  std::ofstream(root_ / "ts/broken.lua") << "broken = {}\nfunction attach_stream() end\nfunction do_event(tagset, event) error('no images here') end\n";
  auto r = graph({"--out", out(), "--dest", "script", "--tagset", (root_ / "ts/broken.lua").string(),
                  vektest::example_report(), "bar"});
  // A run that fails while working ends with 1, while wrong arguments end with 2, as
  // BadUsageWritesNothing expects.
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("no images here"), std::string::npos) << r.err;
  /* The graph failed: its picture is not left behind, and the empty body is not named. */
  EXPECT_FALSE(fs::exists(out() + "/sales.png"));
  EXPECT_EQ(r.out, "");
}

TEST_F(GraphCommand, NamesAreCleanedIntoTheFolder) {
  auto r = graph({"--out", out(), "--name", "../q1/$(x)", vektest::example_report(), "bar"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  // Each character of the name that is no letter or digit becomes one underscore: "../" gives
  // three, "/$(" three more and ")" the last, around q1 and x.
  EXPECT_EQ(as_readme(r.out), "wrote out/graph/___q1___x_.png\nwrote out/graph/index.html\n");
  EXPECT_NE(r.err.find("___q1___x_"), std::string::npos) << r.err;
  // This is where "../q1" would lead from out/graph if the name were used as a path.
  EXPECT_FALSE(fs::exists(root_ / "out/q1"));
}

TEST_F(GraphCommand, ABadVeFailsTheGraphAndRunsNothingElse) {
  // The bad argument stands between two good ones, to show that the graph after it is still drawn
  // although the run as a whole reports failure.
  auto r = graph({"--out", out(), vektest::example_report(), "bar", "$(touch pwned)", "line"});
  EXPECT_EQ(r.exit_status, 1);
  /* The failed graph took its name (sales1) and left no file. */
  EXPECT_EQ(as_readme(r.out),
            "wrote out/graph/sales.png\nwrote out/graph/sales2.png\nwrote out/graph/index.html\n");
  EXPECT_FALSE(fs::exists(out() + "/sales1.png"));
  EXPECT_NE(r.err.find("exit status 3"), std::string::npos) << r.err;
  // A shell that ran the text would create the file in its working directory, so both the test's
  // folder and the current directory are checked.
  EXPECT_FALSE(fs::exists(root_ / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(GraphCommand, BadUsageWritesNothing) {
  const std::string report = vektest::example_report();
  const std::string tagset = std::string(VEK_TEST_SOURCE_DIR) + "/examples/graphs/images.lua";
  fs::create_directories(root_ / "ts");
  std::ofstream(root_ / "ts/images.txt") << "-- not a tagset\n";
  std::ofstream(root_ / "ts/2x.lua") << "-- a name that starts with a digit\n";
  // The first case names no graph. inf and nan can be read as floating-point numbers, so a range
  // has to refuse them. The images.lua cases fail because of their destination, as the same file
  // is accepted with --dest script.
  const std::vector<std::vector<std::string>> cases = {
      {report},
      {"--width", "0", report, "bar"},
      {"--width", "-5", report, "bar"},
      {"--height", "16385", report, "bar"},
      {"--height", "12px", report, "bar"},
      {"--dpi", "0", report, "bar"},
      {"--dpi", "-1", report, "bar"},
      {"--dpi", "inf", report, "bar"},
      {"--dpi", "nan", report, "bar"},
      {"--dpi", "2401", report, "bar"},
      {"--name", "", report, "bar"},
      {"--dest", "fax", report, "bar"},
      {"--frobnicate", report, "bar"},
      {(root_ / "missing.json").string(), "bar"},
      {"--tagset", (root_ / "t.lua").string(), report, "bar"},
      {"--dest", "script", "--tagset", (root_ / "t.lua").string(), report, "bar"},
      {"--tagset", tagset, report, "bar"},
      {"--dest", "html", "--tagset", tagset, report, "bar"},
      {"--dest", "script", "--tagset", (root_ / "ts/images.txt").string(), report, "bar"},
      {"--dest", "script", "--tagset", (root_ / "ts/2x.lua").string(), report, "bar"},
      {"--dest", "script", "--tagset", report, "bar"},
  };
  for (const auto &args : cases) {
    std::vector<std::string> full = {"--out", out()};
    full.insert(full.end(), args.begin(), args.end());
    auto r = graph(full);
    EXPECT_EQ(r.exit_status, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_TRUE(r.out.empty()) << r.out;
    // No case may create the folder, and nothing removes it between rounds, so one that did would
    // make the later rounds fail here too.
    EXPECT_FALSE(fs::exists(out())) << args[0];
  }
}

TEST_F(GraphCommand, HelpDescribesEveryOption) {
  // Help needs neither a report nor an output folder, and its text goes to standard output.
  auto r = graph({"--help"});
  ASSERT_EQ(r.exit_status, 0);
  for (const char *option : {"--out", "--dest", "--device", "--width", "--height", "--dpi",
                             "--name", "--description", "--inline", "--grf", "--ps-version",
                             "--print-service", "--print-timeout", "--tagset"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

}  // namespace
