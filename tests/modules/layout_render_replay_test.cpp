/*
 * Document replay through vekhost layout render: the entries a SELECT
 * replays, and the names, paths and event files that are refused with
 * nothing written.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/modules/layout_render_fixture.h"
#include "tests/support/file_text.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// The first and third entries have the same path but for case, so SELECT Sales.Tbl has to match
// both, and Sales.Tbl#2 means the one with <c1&>, a value that HTML needs escaped. The event file
// test below borrows the first three lines (start, data, end) to build broken entries, so their
// order matters there too.
const std::vector<std::string> entries = {
    R"({"event": "output", "vars": {"state": "start", "path": "Sales.Tbl", "label": "first"}})",
    R"({"event": "data", "vars": {"value": "a1"}})",
    R"({"event": "output", "vars": {"state": "end"}})",
    R"({"event": "output", "vars": {"state": "start", "path": "Totals\\Summary"}})",
    R"({"event": "data", "vars": {"value": "b1"}})",
    R"({"event": "output", "vars": {"state": "end"}})",
    R"({"event": "output", "vars": {"state": "start", "path": "sales.tbl"}})",
    R"({"event": "data", "vars": {"value": "<c1&>"}})",
    R"({"event": "output", "vars": {"state": "end"}})",
};

/* The replayed values, in order, and the replay codes sent. */
std::vector<std::string> replays(const std::vector<std::string> &trace) {
  std::vector<std::string> out;
  for (const std::string &line : trace) {
    // The text is kept from after "value": and its blank, nine characters, to the end of the line,
    // closing braces included, which is why expected values look like "a1"}}.
    if (line.rfind("{\"replay\"", 0) == 0) out.push_back(line.substr(line.find("\"value\": ") + 9));
    if (line.rfind("{\"method\": 2614", 0) == 0) {
      // The submitted code runs from PROC to the quote that closes its JSON string. It stays in
      // escaped form, so one backslash of a path shows as two in the expected text.
      size_t at = line.find("PROC");
      out.push_back(line.substr(at, line.find('"', at) - at));
    }
  }
  return out;
}

TEST_F(layout_render_test, ASelectReplaysTheEntriesOfItsPaths) {
  struct Case {
    std::string select;
    std::vector<std::string> replayed;
  } cases[] = {
      {"SELECT Sales.Tbl;",
       {R"(PROC DOCUMENT name=reports.doc; REPLAY \\Sales\\Tbl;run;quit;)", "\"a1\"}}",
        "\"<c1&>\"}}"}},
      {"SELECT Sales.Tbl#2;",
       {R"(PROC DOCUMENT name=reports.doc; REPLAY \\Sales\\Tbl#2;run;quit;)", "\"<c1&>\"}}"}},
      {"SELECT Totals\\Summary Sales.Tbl#1;",
       {R"(PROC DOCUMENT name=reports.doc; REPLAY \\Totals\\Summary;run;quit;)", "\"b1\"}}",
        R"(PROC DOCUMENT name=reports.doc; REPLAY \\Sales\\Tbl#1;run;quit;)", "\"a1\"}}"}},
      {"SELECT Nothing.Here;", {R"(PROC DOCUMENT name=reports.doc; REPLAY \\Nothing\\Here;run;quit;)"}},
      {"SELECT _ALL_;",
       {R"(PROC DOCUMENT name=reports.doc; REPLAY \\;run;quit;)", "\"a1\"}}", "\"b1\"}}",
        "\"<c1&>\"}}"}},
  };
  // Every case stores its template as t and renders into the same folder, so trace() and page()
  // see the latest render. The page check after the loop relies on the last case being one that
  // replays <c1&>.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.select);
    ASSERT_EQ(compile("t", "REGION; " + c.select + " ENDREGION;"), "");
    run_result r = render("t", events("e.jsonl", entries));
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(replays(trace()), c.replayed);
  }
  /* The replayed data are cells of the page, escaped. */
  EXPECT_NE(page().find("<td>&lt;c1&amp;&gt;</td>"), std::string::npos) << page();
}

TEST_F(layout_render_test, ARefusedNameOrPathRendersNothing) {
  ASSERT_EQ(compile("t", "REGION; SELECT abcde; ENDREGION;"), "");
  /* A stored template patched to hold a path that would add code. */
  std::string file = (store_ / "t.tpl").string();
  std::string bytes = read_file(file);
  // The new text is five bytes long like the old one, so the size of the file and the place of
  // everything after it stay as they were. It does not contain abcde, so the loop ends.
  for (size_t at = bytes.find("abcde"); at != std::string::npos; at = bytes.find("abcde", at))
    bytes.replace(at, 5, "a;b'c");
  ASSERT_EQ(compile("u", "REGION; SELECT x; ENDREGION;"), "");
  std::ofstream(store_ / "patched.tpl", std::ios::binary) << bytes;
  // The code around a one-level path takes 40 bytes: 19 for "PROC DOCUMENT name=", 9 for "; REPLAY
  // " with its blanks, 2 for the path \x and 10 for ";run;quit;". A name of 240 letters makes that
  // 280. In the patched path the semicolon is character 2, counted from 1.
  struct Case {
    std::string what, name;
    std::vector<std::string> extra;
    std::string message;
  } cases[] = {
      {"a hostile document name", "u", {"--document", "x; PROC PRINT; run"},
       "The document path 'x' cannot be replayed: the document name is not one or two levels"},
      {"a three-level document name", "u", {"--document", "a.b.c"}, "not one or two levels"},
      {"a patched path", "patched", {},
       "The document path 'a;b'c' cannot be replayed: ';' at character 2 is no separator"},
      {"a code longer than 255 bytes", "u", {"--document", std::string(240, 'd')},
       "its replay code is 280 bytes long, longer than 255"},
  };
  std::string e = events("e.jsonl", entries);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out_);
    run_result r = render(c.name, e, c.extra);
    EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    // is_empty throws when the folder does not exist, so this also requires that the render got as
    // far as making it.
    EXPECT_TRUE(fs::is_empty(out_)) << "nothing is left behind";
  }
}

TEST_F(layout_render_test, ABadEventFileOrAnUnknownTemplateRendersNothing) {
  ASSERT_EQ(compile("t", "REGION; ENTRY 'x'; ENDREGION;"), "");
  struct Case {
    std::string what;
    std::vector<std::string> lines;
    std::string name;
    int exit_status;
    std::string message;
  } cases[] = {
      {"a line that is no JSON", {R"({"event": "byline", "vars": {"value": "b"}})", "{\"event\": "}, "t", 2, "e.jsonl:2: "},
      {"an event outside every entry", {R"({"event": "byline", "vars": {"value": "b"}})", R"({"event": "data"})"}, "t", 2,
       "e.jsonl:2: the event \"data\" is outside every entry"},
      {"a by line", {R"({"by": {"a": 1}})"}, "t", 2, "e.jsonl:1: a \"by\" line has no place"},
      {"an entry not closed", {entries[0], entries[1]}, "t", 2,
       "e.jsonl:2: the entry Sales.Tbl opened on line 1 is not closed"},
      {"an end without a start", {entries[2]}, "t", 2, "closes no entry"},
      {"an entry path that is not elements", {R"({"event": "output", "vars": {"state": "start", "path": "a/b"}})"},
       "t", 2, "e.jsonl:1: an entry's path holds '/'"},
      {"a title index out of range", {R"({"event": "system_title", "vars": {"value": "x", "index": 11}})"},
       "t", 2, "takes the index 1 to 10, not 11"},
      {"an unknown template", {}, "nosuch", 1, "The item store has no template nosuch."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out_);
    run_result r = render(c.name, events("e.jsonl", c.lines));
    EXPECT_EQ(r.exit_status, c.exit_status) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
    EXPECT_TRUE(!fs::exists(out_) || fs::is_empty(out_)) << "nothing is left behind";
  }
}

}  // namespace
}  // namespace vektest
