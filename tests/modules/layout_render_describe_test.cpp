/*
 * vekhost layout describe: the description events of a template and the
 * entry selection its SELECT statements compile to.
 */
#include <sstream>
#include <string>
#include <vector>

#include "hostkernel/path_expression.h"
#include "tests/modules/layout_render_fixture.h"

namespace vektest {
namespace {

// Compiles small layouts into the fixture's store and checks what describe makes of them: the
// selection line, the JSON events and the indented outline. Most tests go through the command line
// and split its output into lines here; a final newline adds no empty entry, so the last element
// is the last line printed. The test at the end loads the template in the session instead and
// calls method 545 itself, to see whether a selection gets compiled.
std::vector<std::string> lines_of(const std::string &text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The paths of all SELECT statements end up in one expression that nests to the left: "SELECT a b;
// SELECT c;" joins a with b, then that pair with c, and one more pair of parentheses encloses the
// whole. A backslash between elements becomes a dot, so A\B#2 is searched as A.B#2.
TEST_F(layout_render_test, SelectStatementsCompileToOneBalancedSelection) {
  struct Case {
    std::string selects;
    std::string selection;            /* empty: no selection line */
  } cases[] = {
      {"SELECT Sales.Tbl Totals\\Summary; SELECT Sales.Tbl#2;",
       "((( _path_ ? 'Sales.Tbl' ) | ( _path_ ? 'Totals.Summary' )) | ( _path_ ? 'Sales.Tbl#2' ))"},
      {"SELECT A\\B#2;", "(( _path_ ? 'A.B#2' ))"},
      /* A quoted element keeps its quotes in the path, each doubled here. */
      {"SELECT 'it''s'.x;", "(( _path_ ? '''it''''s''.x' ))"},
      {"SELECT _ALL_;", "(( _path_ ? '' ))"},
      {"SELECT a b; SELECT c;", "((( _path_ ? 'a' ) | ( _path_ ? 'b' )) | ( _path_ ? 'c' ))"},
      {"", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.selects);
    ASSERT_EQ(compile("t", "REGION; " + c.selects + " ENDREGION;"), "");
    run_result r = run_vekhost({"layout", "describe", "t", "--store", store_.string()});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    std::vector<std::string> lines = lines_of(r.out);
    // The selection, when there is one, is the last line printed. The test for no lines is needed
    // because back() on an empty vector is undefined.
    std::string last = lines.empty() ? "" : lines.back();
    if (c.selection.empty()) {
      // Searching backwards from position 0 can match only at the start of the line, so this is a
      // prefix test.
      EXPECT_EQ(last.rfind("selection:", 0), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(last, "selection: " + c.selection);
    }
  }
}

TEST_F(layout_render_test, DescribeSendsAStartAndAnEndPerNodeAndCutsItsTexts) {
  std::string long_label(300, 'x');
  /* 1 + 150 two-byte characters: 256 bytes would cut the last one. */
  std::string wide_label = "a";
  // After the one-byte "a" the two-byte characters begin at odd offsets, and the 128th takes bytes
  // 255 and 256. A cut at 256 bytes would split it, so the expected text is 255 bytes: 1 + 127 *
  // 2.
  for (int i = 0; i < 150; ++i) wide_label += "\xC3\xA9";
  // A source with only a LABEL gives one event. A root region adds two more, its start and its
  // end, which carry the same value 0 in item 3124.
  struct Case {
    std::string what, source;
    std::vector<std::string> json;
  } cases[] = {
      {"a root-only layout is three events", "REGION; ENDREGION;",
       {R"({"id": 6027, "items": [{"id": 440, "type": 3, "value": 1}, {"id": 138, "type": 20, "value": "t"}]})",
        R"({"id": 6027, "items": [{"id": 3124, "type": 3, "value": 0}, {"id": 440, "type": 3, "value": 1}, {"id": 621, "type": 28, "value": [{"id": 103, "type": 3, "value": 1}, {"id": 5753, "type": 3, "value": 1}]}]})",
        R"({"id": 6027, "items": [{"id": 3124, "type": 3, "value": 0}, {"id": 2723, "type": 3, "value": 1}]})"}},
      {"a description of 300 characters is cut to 256", "LABEL='" + long_label + "';",
       {R"({"id": 6027, "items": [{"id": 440, "type": 3, "value": 1}, {"id": 138, "type": 20, "value": "t"}, {"id": 296, "type": 20, "value": ")" +
        std::string(256, 'x') + R"("}]})"}},
      {"a cut falls between characters", "LABEL='" + wide_label + "';",
       {R"({"id": 6027, "items": [{"id": 440, "type": 3, "value": 1}, {"id": 138, "type": 20, "value": "t"}, {"id": 296, "type": 20, "value": ")" +
        wide_label.substr(0, 255) + R"("}]})"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(compile("t", c.source), "");
    run_result r = run_vekhost({"layout", "describe", "t", "--store", store_.string(), "--json"});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(lines_of(r.out), c.json);
  }
}

TEST_F(layout_render_test, DescribeOutlinesEveryNodeWithItsRegions) {
  ASSERT_EQ(compile("t", "PAGEHEADERREGION; ENTRY 'top'; ENDPAGEHEADERREGION;"
                         " REGION; HEADERREGION; ENTRY 'h'; ENDHEADERREGION;"
                         " ENTRY 'a'; IMAGE 'i.png'; DATE; ENDREGION;"),
            "");
  run_result r = run_vekhost({"layout", "describe", "t", "--store", store_.string()});
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  // Skips whatever is printed ahead of the outline. If the heading is missing, substr throws for
  // the position npos and the test fails. In the outline an ENTRY has a cell and a container of
  // its own, while the image and the date after it share one cell without a container.
  EXPECT_EQ(r.out.substr(r.out.find("layout t")),
            "layout t\n"
            "  page header region_kind=1 column_type=1 region_place=32\n"
            "    cell\n"
            "      container\n"
            "        text line text=\"top\"\n"
            "  region column_type=1 root_region=1\n"
            "    header region region_kind=1 column_type=1 width=\"100%\" region_place=16384\n"
            "      cell\n"
            "        container\n"
            "          text line text=\"h\"\n"
            "    cell\n"
            "      container\n"
            "        text line text=\"a\"\n"
            "    cell\n"
            "      image content=\"i.png\"\n"
            "      date\n");
}

}  // namespace
}  // namespace vektest

namespace vektest {
namespace {

TEST_F(layout_render_test, SelectingEntriesWith442SetCompilesNothing) {
  ASSERT_EQ(compile("t", "REGION; SELECT A\\B#2; ENDREGION;"), "");
  void *layout = nullptr;
  ASSERT_EQ(hk::load_template(*session_, "t", &layout), vek::status_ok);
  struct Case {
    int32_t skip;           /* -1: no item 442 */
    bool compiled;
  } cases[] = {{1, false}, {0, true}, {-1, true}};
  // The same loaded layout serves all three cases, so a selection compiled for one could be
  // mistaken for that of the next; hence the last expression is noted before each call.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.skip);
    const hk::path_expression *before = hk::last_path_expression(*session_);
    vek::host_arg_item item = vek::item_int(442, c.skip);
    // For -1 the argument count is 0, so the item built above is not passed. Leaving item 442 out
    // has to act like passing 0.
    EXPECT_EQ(vek::kernel_call_method(layout, nullptr, 545, c.skip < 0 ? 0 : 1, &item),
              vek::status_ok);
    const hk::path_expression *after = hk::last_path_expression(*session_);
    // Compares pointers, not texts: the second and third case compile the same text, so only a
    // different object shows that a new expression was made.
    EXPECT_EQ(after != before, c.compiled);
    if (c.compiled) {
      ASSERT_NE(after, nullptr);
      EXPECT_EQ(after->text, "(( _path_ ? 'A.B#2' ))");
    }
  }
  vek::object_term(layout);
}

}  // namespace
}  // namespace vektest
