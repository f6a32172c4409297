/*
 * The template compiler over the layout language's tables: sources that
 * compile (keywords that are names where no keyword fits), the statement
 * units it reads, and malformed sources with the place and text of their
 * error.
 */
#include <string>
#include <vector>

#include "layout/grammar_tables.h"
#include "tests/hostkernel/template_fixture.h"

namespace vektest {
namespace {

// Compiles layout sources into template objects and checks the status, the error line and the
// statement count that the fixture's compile leaves in statements_. Accepted sources come first,
// then refused ones, then the production counts, the token length limit and the checks on the
// parse tables themselves. make_template has to run before compile, because it installs the
// provider callback that hands out the tables; the last test first leaves that step out on
// purpose. Objects are collected in objects_, and TearDown ends them after each test.
TEST_F(template_compiler_test, SourcesOfTheLanguageCompileStatementByStatement) {
  struct Case {
    const char *source;
    int32_t statements;
  } cases[] = {
      {"", 0},
      {"  /* only a comment */ ", 0},
      {"REGION; ENTRYTITLE 'Sales'; ENDREGION;", 3},
      {"REGION / WIDTH=50 PCT HEIGHT=2.5in X=.5in Y=1.;", 1},
      {"REGION / COLUMNS=2 ROWS=3 COLUMN_WIDTHS=(1in 2 cm 30%) TOP_SPACE=4;", 1},
      {"REGION / X=1 Y=2 COLUMN=1 ROW=2 CHAIN CONTINUE STYLE=Table;", 1},
      {"REGION / ADVANCE=PROC TYPE=COLUMNMAJOR; IMAGE 'logo.png' / WIDTH=10;", 2},
      {"BYGROUPREGION; ENTRY 'x' _byline_; ENDBYGROUPREGION;", 3},
      {"PAGEHEADERREGION; DATE; PAGENO; NEWPAGE; ENDPAGEHEADERREGION;", 5},
      {"SELECT _ALL_; SELECT Print.Table1#2 \\ x;", 2},
      {"ENTRYFOOTNOTE 'a' 'b' / JUST='c' VJUST='t' STYLE=SystemFooter;", 1},
      {"JUST=C; VJUST=t; FORMAT=8.2; FORMAT=num8.; PARENT=styles.base; TREE$;", 6},
      {"CONTENTS; CONTENTS=off; CONTENTS=_undef_; PRIVATE$=3; CONTENTS_LABEL='x';", 5},
      {"LABEL='Sales page'; META='m'; NOTES 'n';", 3},
      {"DYNAMIC a = 'x' 'A label' b = 3; MVAR m; NMVAR n = 2.5 'N';", 3},
      {"REGION;\nEND", 2},
      {"STYLE=Table[font_size=10pt];", 1},
      {"region; endregion;", 2},
      {"REGION;\n/* a comment */\nENDREGION", 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    // A new object for each row, so no row compiles into a template that has already taken an
    // earlier source.
    void *t = make_template();
    std::string error;
    EXPECT_EQ(compile(t, c.source, &error), vek::status_ok) << error;
    // A last statement without a terminator counts too: "REGION;\nEND" gives 2, while a source
    // that holds nothing but a comment gives 0.
    EXPECT_EQ(statements_, c.statements);
  }
}

// The rows put words that are keywords elsewhere, such as region, select and newpage, where the
// grammar takes a name. "DYNAMIC region;" must declare a variable, so spelling alone cannot decide
// what a word is.
TEST_F(template_compiler_test, AWordIsAKeywordOnlyWhereTheParserCanTakeIt) {
  struct Case {
    const char *source;
  } cases[] = {
      {"ENTRYTITLE 'By ' x;"},      {"ENTRYTITLE region date;"}, {"STYLE=t;"},
      {"DYNAMIC region;"},           {"DYNAMIC Table = END;"},    {"MVAR select 'label';"},
      {"SELECT Table.Region;"},      {"IMAGE newpage;"},         {"JUST=x;"},
      {"ENTRY Where / STYLE=Just;"},
  };
  for (const Case &c : cases) {
    void *t = make_template();
    std::string error;
    EXPECT_EQ(compile(t, c.source, &error), vek::status_ok) << c.source << ": " << error;
  }
}

TEST_F(template_compiler_test, MalformedSourcesNameTheirPlaceAndWhatWasExpected) {
  struct Case {
    const char *source;
    // Line and column count from 1, and the column counts bytes: in the row with the two-byte
    // letter, the quote is byte 7, the letter bytes 8 and 9, and the bad byte is reported at 12.
    // An unclosed string or comment is reported where it opens, and a missing value at the end of
    // the source one past the last byte, so the 14 bytes of "REGION / ROWS=" give 15.
    const char *error;
  } cases[] = {
      {"REGION / COLUMNS;", "ERROR: t.layout:1:17: found \";\" where \"=\" is expected"},
      {"REGION;\n  ENDREGION x;", "ERROR: t.layout:2:13: found the name x where the end of the source or \";\" is expected"},
      {"ENTRYTITLE;", "ERROR: t.layout:1:11: found \";\" where a name, a quoted string or an expression is expected"},
      {";", "ERROR: t.layout:1:1: found \";\" where "},
      {"REGION;;", "ERROR: t.layout:1:8: found \";\" where "},
      {"REGION / ROWS=", "ERROR: t.layout:1:15: found the end of the source where an integer is expected"},
      {"ENTRY 'abc", "ERROR: t.layout:1:7: a quoted string is not closed"},
      {"REGION;\n\n   /* open", "ERROR: t.layout:3:4: a comment is not closed"},
      {"REGION / COLUMNS=2147483648;", "ERROR: t.layout:1:18: the integer 2147483648 does not fit in 32 bits"},
      {"REGION / COLUMNS=2147483647 ROWS=x;", "ERROR: t.layout:1:34: found the name x where an integer is expected"},
      {"REGION @;", "ERROR: t.layout:1:8: \"@\" is not allowed here"},
      {"ENTRY '\xc3\xa9' \x01;", "ERROR: t.layout:1:12: byte 0x01 is not allowed here"},
      {"END; REGION;", "ERROR: t.layout:1:6: text follows END"},
      {"DYNAMIC a; MVAR A;", "ERROR: t.layout:1:17: the variable A is declared twice"},
      {"REGION / COLUMNS=2.5;", "ERROR: t.layout:1:18: found the number 2.5 where an integer is expected"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    void *t = make_template();
    std::string error;
    EXPECT_EQ(compile(t, c.source, &error), hk::status_template_source);
    // Only as many characters as the row holds are compared. The two rows that stop after "where "
    // rely on this and leave the list of expected symbols open.
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
  }
}

TEST_F(template_compiler_test, TheParserCountsTheProductionsItExpands) {
  void *t = make_template();
  std::vector<uint32_t> counts;
  // Three statements, of which the last is ended by the end of the source and not by ";", so both
  // kinds of terminator are used.
  ASSERT_EQ(compile(t, "REGION; ENDREGION; REGION", nullptr, &counts), vek::status_ok);
  ASSERT_EQ(counts.size(), size_t{315});
  EXPECT_EQ(counts[0], 3u) << "layout_input once a statement";
  /* statement_unit = [2] statement_body [3] terminator, and the two
   * terminators: ";" twice, endjb once. */
  std::vector<uint32_t> terminators;
  // Picks the productions whose left side is the terminator, found as the nonterminal numbered
  // four below the left side of the last production. A change to the grammar that adds productions
  // or renumbers nonterminals has to be followed here and in the 315 above.
  for (int32_t p = 0; p < 315; ++p)
    if (vek::layout_lhs[p] == vek::layout_lhs[314] - 4) terminators.push_back(counts[static_cast<size_t>(p)]);
  EXPECT_EQ(terminators, (std::vector<uint32_t>{2, 1}));
}

TEST_F(template_compiler_test, ATokenOverTheLimitIsRefusedAtItsStart) {
  // The quotes count towards the length: 65533 letters and 2 quotes make 65535 bytes, the longest
  // token that is taken.
  std::string longest = "'" + std::string(65533, 'a') + "'";
  void *t = make_template();
  std::string error;
  EXPECT_EQ(compile(t, "ENTRY " + longest + ";", &error), vek::status_ok) << error;
  // x, the string and a stand together without blanks and are longer than the limit as a run, yet
  // compile, because the limit holds for one token at a time.
  EXPECT_EQ(compile(t, "REGION;\nENTRY x" + longest + "a;", &error), vek::status_ok) << error;
  EXPECT_EQ(compile(t, "REGION;\nENTRY '" + std::string(65534, 'b') + "';", &error),
            hk::status_template_source);
  EXPECT_EQ(error, "ERROR: t.layout:2:7: a token is longer than 65535 bytes");
}

TEST_F(template_compiler_test, DamagedOrMissingTablesAreRefused) {
  void *t = nullptr;
  // Made directly and not with make_template, so that no provider is set. It must then be added to
  // objects_ by hand, or TearDown would not end it.
  ASSERT_EQ(hk::create_host_object(s, "template", "template", {}, &t), vek::status_ok);
  objects_.push_back(t);
  std::string error;
  EXPECT_EQ(compile(t, "REGION;", &error), hk::status_template_no_tables);
  EXPECT_EQ(error, "ERROR: The template class TEMPLATE.TEMPLATE gave no parse tables.");

  // Both are static because the functions that use them are lambdas without captures, turned into
  // plain function pointers. The descriptor also keeps a pointer into owners, which must stay
  // valid during the compile.
  static vek::parse_table_descriptor damaged;
  static std::vector<int16_t> owners;
  struct Case {
    void (*spoil)(vek::parse_table_descriptor &);
    // A part of the expected error text. The messages count tables from 1, so clearing tables[6]
    // is reported as table 7.
    const char *why;
  } cases[] = {
      {[](vek::parse_table_descriptor &d) { d.version = 2; }, "version 2"},
      {[](vek::parse_table_descriptor &d) { d.tables[6] = nullptr; }, "table 7 is missing"},
      {[](vek::parse_table_descriptor &d) { d.first_nonterminal = 130; }, "disagree"},
      {[](vek::parse_table_descriptor &d) {
         // The descriptor holds only pointers to its tables, so the table is copied before it is
         // changed; writing through the pointer would spoil the tables that the other tests use.
         owners.assign(static_cast<const int16_t *>(d.tables[11]),
                       static_cast<const int16_t *>(d.tables[11]) + d.prediction_length);
         for (int16_t &o : owners)
           if (o == 3) o = 4;
         d.tables[11] = owners.data();
       }, "names another nonterminal's production"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    // The whole descriptor is assigned again for each row, so the damage of one row does not reach
    // the next.
    damaged = vek::layout_parse_tables;
    c.spoil(damaged);
    void *u = make_template();
    auto part = reinterpret_cast<vek::template_part *>(static_cast<char *>(u) +
                                                       vek::object_class(u)->instance_offset);
    // Replaces the provider that make_template installed with one that answers the damaged
    // descriptor.
    ASSERT_EQ(host_make_callback(reinterpret_cast<void *>(+[](void *, void *, void *) {
                                   return &damaged;
                                 }),
                                 &part->provider, nullptr, ms.handle()),
              vek::status_ok);
    EXPECT_EQ(compile(u, "REGION;", &error), hk::status_template_tables);
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace vektest
