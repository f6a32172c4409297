/*
 * Layout sources compiled by the template compiler into TEMPLATE.LAYOUT's
 * trees: each statement's tree, the statements that close regions and the
 * limits of what a statement may build, with the compiler's error line for
 * a source that breaks one.  Trees are written as node_text gives them.
 */
#include <string>
#include <vector>

#include "layout/layout_status.h"
#include "tests/layout/layout_fixture.h"
#include "tests/modules/source_text.h"

namespace vektest {
namespace {

using vek::status_t;

// Compiles small layout sources into template objects and compares what is left in them with trees
// written as text, or compares the status and error line where a source must be refused.
// trees_of() reads the five trees and the current node from an object's instance, and
// expect_trees() sets them against the expected ones. Most sources get an object of their own; one
// test compiles twice into the same object to see the first result replaced. The last tests walk
// the nodes themselves to measure depth, and add up over a corpus how often each grammar
// production is used.
const std::string root_items = "0{103:1,5753:1";
// In the tree text a node is its kind number, then its items in braces as id:value and its
// children in square brackets. root_items leaves its brace open so that a case can add items
// before closing it.
const std::string title = "10{4119:6,380:'SysTitleAndFooterContainer'}";

class layout_compile_test : public layout_fixture {
 protected:
  // A dash stands for a tree that does not exist, so a default trees value describes an object in
  // which nothing was built.
  struct trees {
    std::string root = "-", page_header = "-", page_footer = "-", by_group = "-", entries = "-";
    int current = -1;   /* the kind of the current node, -1 for none */
  };
  trees trees_of(void *object) {
    const vek::layout_instance &d = data(object);
    // node_text is called for missing trees too and is expected to give the dash. The current node
    // is reduced to its kind, which is enough to tell a region (0) from a cell (1).
    return trees{node_text(d.root),     node_text(d.page_header), node_text(d.page_footer),
                 node_text(d.by_group), node_text(d.entry_list),  d.current ? d.current->kind : -1};
  }
  // Each field has its own check, so a failure names the tree that differs and the others are
  // still compared.
  void expect_trees(const trees &got, const trees &want) {
    EXPECT_EQ(got.root, want.root);
    EXPECT_EQ(got.page_header, want.page_header);
    EXPECT_EQ(got.page_footer, want.page_footer);
    EXPECT_EQ(got.by_group, want.by_group);
    EXPECT_EQ(got.entries, want.entries);
    EXPECT_EQ(got.current, want.current);
  }
};

// For example, ENTRY 'x' with nothing current makes the root region 0, in it a cell 1, then a
// container 10 with the text node 4, and the cell stays current. ENDREGION on the root region
// leaves the root current.
TEST_F(layout_compile_test, StatementsBuildTheirTrees) {
  // A size and its unit are joined in the case they were written in: 50 PCT becomes '50PCT' and 1
  // in becomes '1in'. A SELECT shows up twice, under the current region and in the entry list. In
  // a path a dot becomes a backslash, and a WHERE after the slash marks every path of the
  // statement with w, while one in parentheses marks its own path.
  struct Case {
    const char *source;
    trees want;
  } cases[] = {
      /* The language's own examples. */
      {"REGION; ENTRYTITLE 'Sales'; ENDREGION;",
       {root_items + "}[1[" + title + "[2{153:'Sales'}]]]", "-", "-", "-", "-", 0}},
      {"ENTRYFOOTNOTE 'F';",
       {root_items + "}[1[10{4119:7,380:'SystemFooter'}[3{153:'F'}]]]", "-", "-", "-", "-", 1}},
      {"REGION / WIDTH=50 PCT;", {root_items + ",278:'50PCT'}", "-", "-", "-", "-", 0}},
      {"REGION / COLUMNS=2;", {root_items + ",373:2}", "-", "-", "-", "-", 0}},
      {"BYGROUPREGION; ENTRY 'x';",
       {"-", "-", "-", "17{3081:3,103:1,6013:64,3081:3}[1[10{4119:19,380:'BylineContainer'}[4{153:'x'}]]]",
        "-", 1}},
      {"REGION; PAGEHEADERREGION; ENTRY 'h'; ENDPAGEHEADERREGION;",
       {root_items + "}", "13{3081:1,103:1,6013:32}[1[10[4{153:'h'}]]]", "-", "-", "-", 0}},
      {"REGION / ADVANCE=PROC; IMAGE 'a.png';",
       {root_items + ",5719:1}[7{102:'a.png'}]", "-", "-", "-", "-", 0}},
      {"REGION; NEWPAGE;", {root_items + "}[6{2128:1}]", "-", "-", "-", "-", 0}},
      /* Options, units and styles. */
      {"REGION / X=1 IN Y=2 COLUMN_WIDTHS=(1 in 2) ROW_HEIGHTS=(3) COLUMN_GUTTER=1 ROW_GUTTER=2 PT "
       "TOP_SPACE=3 TYPE=COLUMNMAJOR;",
       {root_items + ",1050:'1IN',1051:'2',3110:'1in',3110:'2',3109:'3',3108:'1',3107:'2PT',371:3,981:1}",
        "-", "-", "-", "-", 0}},
      {"IMAGE logo / WIDTH=2 in HEIGHT=1 in JUST='c' VJUST='t' STYLE=pic; IMAGE b;",
       {root_items + "}[1{278:'2in',924:'1in',273:c'c',274:c't'}[7{311:'logo',380:'pic'}],1[7{311:'b'}]]",
        "-", "-", "-", "-", 1}},
      {"ENTRY 'It''s' / STYLE=s{color=red};",
       {root_items + "}[1[10[4{153:'It's',380:'s',1830:style}]]]", "-", "-", "-", "-", 1}},
      /* Keywords where a name stands. */
      {"ENTRYTITLE 'By ' x; STYLE=t; DYNAMIC region; ENTRY Table;",
       {root_items + "}[1[" + title + "[2{153:'By ',311:'x'}],10[4{311:'Table'}]]]", "-", "-", "-",
        "-", 1}},
      /* CHAIN and CONTINUE take no value; the first cell option makes the
       * statement's cell, the others go to it. */
      {"REGION / COLUMN=1 CHAIN;", {root_items + "}[1{376:1,2921:1}]", "-", "-", "-", "-", 1}},
      {"REGION / COLUMN=1 ROW=2 CONTINUE;",
       {root_items + "}[1{376:1,1371:2,1101:1}]", "-", "-", "-", "-", 1}},
      /* ENDREGION leaves the innermost region: the next REGION is its sibling. */
      {"REGION; ENTRYTITLE 'a'; ENDREGION; REGION;",
       {root_items + "}[1[" + title + "[2{153:'a'}]],1[0{103:1}]]", "-", "-", "-", "-", 0}},
      /* Region statements nest; each END goes back to what was current. */
      {"BYGROUPREGION; REGION; HEADERREGION; ENTRY 'h'; ENDHEADERREGION; ENDREGION; "
       "ENDBYGROUPREGION; ENTRYFOOTNOTE 'F';",
       {root_items + "}[1[10{4119:7,380:'SystemFooter'}[3{153:'F'}]]]", "-", "-",
        "17{3081:3,103:1,6013:64,3081:3}[1[0{103:1}h<15{3081:1,103:1,278:'100%',6013:16384}"
        "[1[10[4{153:'h'}]]]>]]",
        "-", 1}},
      {"REGION; HEADERREGION; ENTRY 'h'; ENDHEADERREGION; FOOTERREGION; ENTRY 'f'; ENDFOOTERREGION; "
       "ENDREGION; PAGEFOOTERREGION; PAGENO; DATE; ENDPAGEFOOTERREGION;",
       {root_items + "}h<15{3081:1,103:1,278:'100%',6013:16384}[1[10[4{153:'h'}]]]>"
                     "f<16{3081:3,103:1,1587:1,278:'100%',6013:32768}[1[10[4{153:'f'}]]]>",
        "-", "14{3081:3,103:1,1587:1,6013:65536}[9,8]", "-", "-", 0}},
      /* A page item or line with nothing current makes the root region; a
       * region inside a page region is not the root. */
      {"NEWPAGE;", {root_items + "}[6{2128:1}]", "-", "-", "-", "-", 0}},
      {"ENTRY 'x';", {root_items + "}[1[10[4{153:'x'}]]]", "-", "-", "-", "-", 1}},
      {"PAGEHEADERREGION; REGION; ENDREGION; ENDPAGEHEADERREGION; REGION;",
       {root_items + "}", "13{3081:1,103:1,6013:32}[1[0{103:1}]]", "-", "-", "-", 0}},
      /* The entry list holds a selection per SELECT, with its paths. */
      {"SELECT a.b#2 c;",
       {root_items + "}[1[11[5{138:'a\\b#2'},5{138:'c'}]]]", "-", "-", "-",
        "12[11[5{138:'a\\b#2'},5{138:'c'}]]", 1}},
      {"SELECT _ALL_; SELECT x;",
       {root_items + "}[1[11[5{138:''}],11[5{138:'x'}]]]", "-", "-", "-",
        "12[11[5{138:''}],11[5{138:'x'}]]", 1}},
      {"SELECT a (WHERE (x = 1));",
       {root_items + "}[1[11[5{138:'a'}w]]]", "-", "-", "-", "12[11[5{138:'a'}w]]", 1}},
      {"SELECT a c / WHERE=(x = 1);",
       {root_items + "}[1[11[5{138:'a'}w,5{138:'c'}w]]]", "-", "-", "-",
        "12[11[5{138:'a'}w,5{138:'c'}w]]", 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    // A new object for each source keeps the trees of one case out of the next.
    void *object = make_layout();
    std::string error;
    ASSERT_EQ(compile(object, c.source, &error), vek::status_ok) << error;
    expect_trees(trees_of(object), c.want);
  }
}

// The closing statements fail in two ways. ENDREGION inside a page header finds no REGION around
// it, because the page region does not count as one. ENDBYGROUPREGION is refused while a
// HEADERREGION is still open inside, so regions have to be closed from the inside out.
TEST_F(layout_compile_test, StatementsThatBreakALimitOrCloseNothingAreErrors) {
  // With the dot and 55 more letters this makes a path of 256 bytes, one over the limit. With 54
  // letters it is 255 and fits, as the end of this test shows.
  const std::string long_element(200, 'e');
  struct Case {
    std::string source;
    status_t status;
    // The text starts at the line and column, as the comparison puts the severity and source name
    // in front. Columns count from 1: "SELECT " takes seven, so the long path starts at column 8
    // and its second element at 209.
    std::string error;
  } cases[] = {
      {"HEADERREGION;", vek::status_no_enclosing_region,
       "1:1: at \"HEADERREGION\": HEADERREGION has no enclosing REGION."},
      {"BYGROUPREGION; FOOTERREGION;", vek::status_no_enclosing_region,
       "1:16: at \"FOOTERREGION\": FOOTERREGION has no enclosing REGION."},
      {"PAGEHEADERREGION; ENDREGION;", vek::status_no_enclosing_region,
       "1:19: at \"ENDREGION\": ENDREGION has no enclosing REGION."},
      {"ENDPAGEHEADERREGION;", vek::status_end_unmatched,
       "1:1: at \"ENDPAGEHEADERREGION\": ENDPAGEHEADERREGION closes no open PAGEHEADERREGION."},
      {"BYGROUPREGION; REGION; HEADERREGION; ENDBYGROUPREGION;", vek::status_end_unmatched,
       "1:38: at \"ENDBYGROUPREGION\": ENDBYGROUPREGION closes no open BYGROUPREGION."},
      {"REGION / " + [] {
         std::string s;
         // The root region already holds two items of its own, so 18 of these fit and the 19th
         // would be number 21. It starts at column 82, after 9 characters and 18 groups of four,
         // which puts its integer at column 84.
         for (int i = 0; i < 19; ++i) s += "X=1 ";
         return s;
       }() + ";",
       vek::status_node_full,
       "1:84: at the integer 1: A layout node holds at most 20 items; this statement would give it "
       "one more."},
      {"REGION / COLUMNS=;", vek::status_not_an_integer,
       "1:18: at \";\": ';' is not an integer of 32 bits."},
      {"IMAGE a / JUST='';", vek::status_empty_justification,
       "1:16: at the quoted string '': '' is no justification: JUST and VJUST take one character in "
       "quotes."},
      {"SELECT 'a;b';", vek::status_bad_path_element,
       "1:8: at the quoted string 'a;b': The path element 'a;b' holds ';' or a control character."},
      {"SELECT 'a\tb';", vek::status_bad_path_element,
       "1:8: at the quoted string 'a\tb': The path element 'a\tb' holds ';' or a control character."},
      {"SELECT " + long_element + "." + std::string(55, 'f') + ";", vek::status_path_too_long,
       "1:209: at the name ffffffffffffffffffffffffffffffffffffffff...: A document path is longer "
       "than 255 bytes."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    void *object = make_layout();
    std::string error;
    // A mismatch is recorded without stopping, so the remaining sources are still tried.
    EXPECT_EQ(compile(object, c.source, &error), c.status);
    EXPECT_EQ(error, "ERROR: test.layout:" + c.error);
  }
  /* The longest path and the deepest nesting that fit. */
  void *fits = make_layout();
  std::string error;
  EXPECT_EQ(compile(fits, "SELECT " + long_element + "." + std::string(54, 'f') + ";", &error),
            vek::status_ok)
      << error;
  std::string regions;
  // The root is level 1 and each further nested REGION adds two levels, a cell and the region in
  // it. 128 regions therefore reach level 255, and the 129th would reach 257, past the limit of
  // 256.
  for (int i = 0; i < 128; ++i) regions += "REGION;";
  EXPECT_EQ(compile(make_layout(), regions, &error), vek::status_ok) << error;
  EXPECT_EQ(compile(make_layout(), regions + "REGION;", &error), vek::status_nesting_too_deep);
  // The source stays on one line: 128 statements of seven characters fill 896 columns, so the
  // refused one starts at 897.
  EXPECT_EQ(error, "ERROR: test.layout:1:897: at \"REGION\": Layout regions nest more than 256 "
                   "levels deep.");
}

// The first source fills a page header and an entry list that the second does not mention, so
// anything carried over would show up where a dash is expected.
TEST_F(layout_compile_test, ACompileReplacesTheTreesOfAnEarlierOne) {
  void *object = make_layout();
  std::string error;
  ASSERT_EQ(compile(object, "REGION; PAGEHEADERREGION; DATE; ENDPAGEHEADERREGION; SELECT a;", &error),
            vek::status_ok)
      << error;
  ASSERT_EQ(compile(object, "NEWPAGE;", &error), vek::status_ok) << error;
  expect_trees(trees_of(object), {root_items + "}[6{2128:1}]", "-", "-", "-", "-", 0});
}

TEST_F(layout_compile_test, ABlockAfterAnEndedRegionDoesNotNestDeeper) {
  /* 125 blocks of eight lines: each region ends where it began. */
  std::string source;
  // The first REGION becomes the root and its ENDREGION leaves the root current, so every later
  // REGION is placed in a cell directly under the root.
  for (int i = 0; i < 125; ++i)
    source += "REGION;\nENTRYTITLE 'a';\nENDREGION;\nREGION / COLUMNS=2;\nENTRY 'b';\nIMAGE c;\n"
              "DATE;\nENDREGION;\n";
  void *object = make_layout();
  std::string error;
  ASSERT_EQ(compile(object, source, &error), vek::status_ok) << error;
  const vek::layout_node *root = data(object).root;
  ASSERT_NE(root, nullptr);
  // The first block gives the root two children, the title's cell and the cell of the second
  // region. Each of the other 124 blocks adds two region cells: 2 + 248 = 250.
  EXPECT_EQ(root->child_count, 250);
  int deepest = 0;
  // The tree is walked with a list of nodes still to visit. The order does not matter, since only
  // the greatest level is wanted.
  std::vector<const vek::layout_node *> todo = {root};
  while (!todo.empty()) {
    const vek::layout_node *n = todo.back();
    todo.pop_back();
    deepest = std::max(deepest, n->level);
    const vek::layout_node *child = n->first_child;
    // Children form a linked list, and child_count says where it ends; the loop does not rely on a
    // null pointer after the last one.
    for (int32_t i = 0; i < n->child_count; ++i, child = child->next) todo.push_back(child);
  }
  // The deepest path is root, cell, region, cell, container, text, counted from 1. If a block
  // nested in the one before it, the depth would grow with the number of blocks instead.
  EXPECT_EQ(deepest, 6);
}

// One counts vector goes through every compile and gathers the uses of each production, so the
// verdict is on the corpus as a whole. A production added to the grammar needs a source here that
// uses it.
TEST_F(layout_compile_test, TheTestCorpusUsesEveryProduction) {
  // Many entries differ only in the spelling of a value or a unit, because each accepted form can
  // be a production of its own. The last two end with END and with the bare end of the text, both
  // with a region still open.
  const char *corpus[] = {
      "REGION / X=1 IN Y=2 COLUMN_WIDTHS=(1 in 2 cm 3) ROW_HEIGHTS=(3 mm 4 pt 5) COLUMN_GUTTER=1 px "
      "ROW_GUTTER=2 PT TOP_SPACE=3 TYPE=COLUMNMAJOR ADVANCE=TABLE;",
      "REGION / Y=2 % X=3.5 SPX$ ROWS=2 TYPE=ROWMAJOR ADVANCE=OUTPUT COLUMN=1 ROW=2 COLUMN_SPAN=1 "
      "ROW_SPAN=2 CHAIN CONTINUE X=1 pct Y=1 STYLE=Table{a=1};",
      "REGION / ADVANCE=EXPLICIT WIDTH=1 HEIGHT=2 JUST='c' VJUST='t' STYLE=[b=2];",
      "REGION / ADVANCE=BYGROUP STYLE=s[c=3]; ENDREGION;",
      "REGION / ADVANCE=PROC ROW_GUTTER=2 COLUMN_GUTTER=3 X=1 Y=2;",
      "JUST=C VJUST=T FORMAT=1e3;",
      "PAGEHEADERREGION / COLUMNS=1; ENTRYTITLE 'a' b; ENDPAGEHEADERREGION;",
      "PAGEFOOTERREGION; ENTRYFOOTNOTE \"f\" / STYLE=s; ENDPAGEFOOTERREGION;",
      "BYGROUPREGION; ENTRY 'x' / WIDTH=2; ENDBYGROUPREGION;",
      "REGION; HEADERREGION; DATE; ENDHEADERREGION; FOOTERREGION; PAGENO; ENDFOOTERREGION;",
      "NEWPAGE; IMAGE 'a.png' / WIDTH=1; IMAGE b;",
      "SELECT a.b\\c#2 (WHERE (x = 1) WHERE (y = 'z') STYLE=t) d / WHERE=(z > 2) WHERE=(w < 1) "
      "WIDTH=3 STYLE=u;",
      "SELECT _ALL_; SELECT 'q' (WHERE (n ne 1));",
      "LABEL='Sales'; META=m; NOTES 'n'; TREE$;",
      "JUST=R; JUST=RIGHT; JUST=L; JUST=LEFT; JUST=D; JUST=DECIMAL; JUST=C; JUST=CENTER; JUST=J; "
      "JUST=JUSTIFY; JUST=name; JUST=_UNDEFINE_;",
      "VJUST=T; VJUST=TOP; VJUST=B; VJUST=BOTTOM; VJUST=C; VJUST=M; VJUST=MIDDLE; VJUST=v; "
      "VJUST=_UNDEF_;",
      "FORMAT=8.2; FORMAT=num8.; FORMAT=f; FORMAT=_UND_; PARENT=styles.base; PARENT=base;",
      "STYLE=Table; STYLE=Table[a=1]; STYLE={b=2}; STYLE=_UNDEFINE_; STYLE=num8.; "
      "STYLE=styles.x;",
      "CONTENTS; CONTENTS=ON; CONTENTS=YES; CONTENTS=TRUE; CONTENTS=_ON_; CONTENTS=_YES_; "
      "CONTENTS=OFF; CONTENTS=NO; CONTENTS=FALSE; CONTENTS=_OFF_; CONTENTS=_NO_; CONTENTS=3; "
      "CONTENTS=name; CONTENTS=_UNDEF_;",
      "PRIVATE$; PRIVATE$=1; CONTENTS_LABEL='x'; CONTENTS_LABEL=y;",
      "DYNAMIC a = 'x' 'A' b = 2.5 c = 3 d = e f;",
      "MVAR m = 'v' 'M' n; MACROVAR o;",
      "NMVAR p = 2.5 'P' q = 3 r; NMACROVAR s;",
      "REGION; ENTRY 'x'; END",
      "REGION; ENTRY 'x'",
  };
  std::vector<uint32_t> counts;
  for (const char *source : corpus) {
    std::string error;
    EXPECT_EQ(compile(make_layout(), source, &error, &counts), vek::status_ok)
        << source << ": " << error;
  }
  std::string example = source_file("examples/layouts/sales.layout");
  // The example file counts towards the corpus as well, so changing it can leave a production
  // unused. No error text is collected here.
  EXPECT_EQ(compile(make_layout(), example, nullptr, &counts), vek::status_ok);
  // The numbers below are positions in this vector and hold only for a grammar of this size. When
  // the count changes, they have to be worked out again.
  ASSERT_EQ(counts.size(), 315u);
  /* The scanner gives a vliteral only for the text of a WHERE expression,
   * and that text only as one: a vliteral text piece, path element or
   * image name, and a WHERE text that is a name or a quoted string, are
   * productions no source can use. */
  const std::vector<size_t> unreachable = {56, 58, 59, 61, 62, 88, 100};
  std::vector<size_t> unused;
  // Positions are collected in ascending order, the order in which the expected list is written,
  // so the two can be compared directly.
  for (size_t i = 0; i < counts.size(); ++i)
    if (counts[i] == 0) unused.push_back(i);
  // Equality works both ways: a production that loses its last use fails the test, and so does a
  // listed one that some source starts to use.
  EXPECT_EQ(unused, unreachable) << "productions no source of the corpus uses";
}

}  // namespace
}  // namespace vektest
