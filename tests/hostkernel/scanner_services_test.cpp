/*
 * The template compiler's scanner as the reduce actions reach it: the
 * tokens it gives for what the parser expects, its options and re-scan
 * mode, WHERE expressions read through host_parse_where, numbers, and the
 * style overrides TEMPLATE.STYLE's method 1825 reads from it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "host/services.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/style_class.h"
#include "hostkernel/classes/template/grammar_view.h"
#include "hostkernel/classes/template/scanner.h"
#include "hostkernel/where_expression.h"
#include "layout/parse_tables.h"
#include "tests/support/module_session.h"

namespace vektest {
namespace {

/* Expects the tokens named (by their names in the tables). */
class expecting : public hk::token_expectation {
 public:
  // Looks each name up among the tokens 1 to token_count, both included, and keeps each token that
  // bears it. A name the tables do not have adds nothing and raises no error, so a misspelt one
  // shows up only as a scan that gives another token.
  expecting(const hk::grammar_view &g, std::initializer_list<const char *> names) {
    for (const char *n : names)
      for (int32_t t = 1; t <= g.token_count(); ++t)
        if (g.token_name(t) == n) tokens_.insert(t);
  }
  bool expects(int32_t t) const override { return tokens_.count(t) > 0; }

 private:
  std::set<int32_t> tokens_;
};

class scanner_test : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test scans with a grammar that
  // did not pass its check.
  void SetUp() override { ASSERT_TRUE(grammar.check(&vek::layout_parse_tables, nullptr)); }

  /* "name:text" for the scanner's current token. */
  std::string current(const hk::template_scanner &sc) const {
    // The token's text comes with a length, so the copy is made by length and not up to a
    // terminator.
    const vek::scan_token &t = sc.token();
    return std::string(grammar.token_name(t.token_class)) + ":" + std::string(t.text, t.length);
  }

  // Google Test builds a new fixture for each test, so each one has its own session, started
  // before SetUp runs.
  module_session ms;
  hk::grammar_view grammar;
};

TEST_F(scanner_test, WordsBecomeWhatTheParserExpects) {
  // The same source appears with different expectations, because these decide the token. "8.2;" is
  // a format where fmt is expected and a number where only nbr is; "styles.base" is one compound
  // or just the name "styles". "50pt" as an int stops after 50. A blank source gives endjb
  // although it was not expected.
  struct Case {
    const char *source;
    std::initializer_list<const char *> expected;
    const char *token;
  } cases[] = {
      {"region", {"namex", "REGION"}, "REGION:region"},
      {"region", {"namex"}, "namex:region"},
      {"Tree$ x", {"TREE$"}, "TREE$:Tree$"},
      {"_undef_", {"namex", "_UNDEF_"}, "_UNDEF_:_undef_"},
      {"styles.base x", {"namex", "compound"}, "compound:styles.base"},
      {"styles.base x", {"namex"}, "namex:styles"},
      {"num8. x", {"namex", "fmt", "compound"}, "fmt:num8."},
      {"dollar10.2;", {"fmt"}, "fmt:dollar10.2"},
      {"8.2;", {"nbr", "fmt"}, "fmt:8.2"},
      {"8.2;", {"nbr"}, "nbr:8.2"},
      {"1e3 x", {"nbr"}, "nbr:1e3"},
      {".5in", {"nbr"}, "nbr:.5"},
      {".5in", {"."}, ".:."},
      {"50pt", {"int"}, "int:50"},
      {"007", {"int"}, "int:007"},
      {"'it''s' x", {"qs"}, "qs:'it''s'"},
      {"\"a 'b'\"", {"qs"}, "qs:\"a 'b'\""},
      {"/* c */ =", {"="}, "=:="},
      {"  ", {"namex"}, "endjb:"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    hk::template_scanner sc(grammar, c.source);
    // Comes before the first scan of each statement, and each case gets a new scanner so that
    // nothing carries over.
    sc.start_statement();
    ASSERT_TRUE(sc.scan(expecting(grammar, c.expected))) << sc.error();
    EXPECT_EQ(current(sc), c.token);
  }
}

TEST_F(scanner_test, OptionsSplitPathsAndMakeKeywordsNamesAndModeOneScansAgain) {
  hk::template_scanner sc(grammar, "Table.Region#2\\x3 where");
  // Keywords are expected here and "int" is not, so the loop below needs a second set for the one
  // place where a number follows.
  expecting path(grammar, {"namex", "TABLE", "REGION", "WHERE", ".", "\\", "#"});
  sc.start_statement();
  ASSERT_TRUE(sc.scan(path));
  EXPECT_EQ(current(sc), "TABLE:Table");
  ASSERT_EQ(host_scanner_set(&sc, 3, 1, -1), vek::status_ok);
  ASSERT_EQ(host_scanner_set(&sc, 27, 1, -1), vek::status_ok);
  // Mode 1 makes the next scan give the current token again. "Table" was read as a keyword before
  // the options were set, and it must now come back as a plain name.
  ASSERT_EQ(host_scanner_mode(&sc, 1), vek::status_ok);
  EXPECT_TRUE(sc.rescan_pending());
  std::vector<std::string> tokens;
  expecting with_index(grammar, {"namex", "int", ".", "\\", "#"});
  // Pass 4 stands at the "2" after "#", the only token here to be read as an int; the others use
  // the path set.
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(sc.scan(i == 4 ? with_index : path)) << sc.error();
    tokens.push_back(current(sc));
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{"namex:Table", ".:.", "namex:Region", "#:#", "int:2",
                                              "\\:\\", "namex:x3"}));
  // Both options are still on, so the keyword is a name even after the blank that ends the path.
  ASSERT_TRUE(sc.scan(path));
  EXPECT_EQ(current(sc), "namex:where");
  // With the options off again, the same word scanned a second time becomes the keyword, so the
  // options act on the re-scan and not only on new text.
  host_scanner_set(&sc, 3, 0, -1);
  host_scanner_set(&sc, 27, 0, -1);
  host_scanner_mode(&sc, 1);
  ASSERT_TRUE(sc.scan(path));
  EXPECT_EQ(current(sc), "WHERE:where");
  EXPECT_EQ(host_scanner_set(&sc, 5, 1, -1), vek::status_bad_request);
}

TEST_F(scanner_test, ControlAnswersTheCurrentTokenOnlyForAScanner) {
  hk::template_scanner sc(grammar, "x");
  EXPECT_EQ(host_scanner_control(&sc, 0, 0, 0), &sc.token());
  // The same entry point is also handed memory that is no scanner. With 2 as its second argument
  // it must answer null, not a token.
  char temporary_name_context[64] = {};
  EXPECT_EQ(host_scanner_control(temporary_name_context, 2, 0, 2), nullptr);
  EXPECT_EQ(host_scanner_control(nullptr, 0, 0, 0), nullptr);
}

// The conversion goes by the token's class and not its characters: '12' in quotes is refused
// although it holds only digits. 2147483647 is the largest 32-bit signed integer.
TEST_F(scanner_test, ScanNumberConvertsIntegersAndNumbersOnly) {
  struct Case {
    const char *source;
    std::initializer_list<const char *> expected;
    bool converts;
    double value;
  } cases[] = {
      {"42", {"int"}, true, 42},         {"2147483647", {"int"}, true, 2147483647.0},
      {"2.75", {"nbr"}, true, 2.75},     {"1e3", {"nbr"}, true, 1000},
      {"'12'", {"qs"}, false, 0},        {"x", {"namex"}, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    hk::template_scanner sc(grammar, c.source);
    sc.start_statement();
    ASSERT_TRUE(sc.scan(expecting(grammar, c.expected)));
    // No case expects -1, so a call that reports success without writing a number fails the
    // comparison.
    double number = -1;
    vek::status_t status = host_scan_number(host_scanner_control(&sc, 0, 0, 0), &number);
    EXPECT_EQ(status == vek::status_ok, c.converts);
    if (c.converts) {
      EXPECT_EQ(number, c.value);
    }
  }
}

TEST_F(scanner_test, AWhereExpressionComesBackAsOneLiteralAndItsParenthesis) {
  struct Case {
    const char *source;   /* after the "(" */
    const char *literal;  /* null: refused */
    const char *error;
  } cases[] = {
      {"(x = 1) y", "x = 1", ""},
      {"( name ^= 'it''s' and not (n ge -2.5e3 or t lt \"a\") ) y",
       "name ^= 'it''s' and not (n ge -2.5e3 or t lt \"a\")", ""},
      {"(A EQ 1 OR B NE 2) y", "A EQ 1 OR B NE 2", ""},
      {"(x <= 1 and y>=2 and z<3 and w>4 and v le 5 and u gt 6) y",
       "x <= 1 and y>=2 and z<3 and w>4 and v le 5 and u gt 6", ""},
      {"() y", nullptr, "1:2: a WHERE expression expects a name here"},
      {"(x) y", nullptr, "1:3: a WHERE expression expects a comparison"},
      {"(x = ) y", nullptr, "1:6: a WHERE expression expects a quoted string or a number here"},
      {"(x = y) z", nullptr, "1:6: a WHERE expression expects a quoted string or a number here"},
      {"(x = 1 y = 2) z", nullptr, "1:8: a WHERE expression expects \")\" here"},
      {"(x = 1\n and (y = 2)", nullptr, "2:13: the WHERE expression is not closed"},
      {"(x = 'open) z", nullptr, "1:6: a quoted string in the WHERE expression is not closed"},
      {"(x = 12ab) z", nullptr, "1:8: a number in the WHERE expression runs into a word"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    hk::template_scanner sc(grammar, c.source);
    sc.start_statement();
    // The parse starts with "(" as the current token, so the opening parenthesis is already read
    // and is not part of the literal.
    ASSERT_TRUE(sc.scan(expecting(grammar, {"("})));
    vek::parse_context context{};
    void *e = host_parse_where(&sc, 6, &context, nullptr);
    if (c.literal == nullptr) {
      EXPECT_EQ(e, nullptr);
      std::string at = std::to_string(sc.error_location().line) + ":" +
                       std::to_string(sc.error_location().column) + ": " + sc.error();
      // Only the length of the expected text is compared, so the message may go on after it, for
      // instance to say what was found.
      EXPECT_EQ(at.substr(0, std::string(c.error).size()), c.error) << at;
      continue;
    }
    ASSERT_NE(e, nullptr) << sc.error();
    // The text is the source between the outer parentheses, with case, inner blanks and doubled
    // quotes kept, but without the blanks next to the parentheses.
    EXPECT_EQ(hk::expression_text(*static_cast<hk::where_expression *>(e)), c.literal);
    // After the parse the scanner gives the whole expression as one vliteral, then the closing
    // parenthesis, then the word after it.
    host_scanner_mode(&sc, 0);
    expecting any(grammar, {"namex", "vliteral", ")"});
    std::vector<std::string> tokens;
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(sc.scan(any));
      tokens.push_back(current(sc));
    }
    // The third token is compared with itself, as its text differs between cases; the check below
    // looks only at its class.
    EXPECT_EQ(tokens, (std::vector<std::string>{std::string("vliteral:") + c.literal, "):)",
                                                 tokens[2]}));
    EXPECT_EQ(tokens[2].substr(0, 6), "namex:");
  }
}

TEST_F(scanner_test, StyleOverridesReadToTheClosingBracket) {
  struct Case {
    const char *source;   /* from the opening bracket */
    char close;
    const char *entries;  /* null: refused */
    const char *error;
  } cases[] = {
      {"[font_size=10pt color='dark ''blue'''] x", ']', "font_size=10pt;color=dark 'blue';", ""},
      {"{ a = 1, b=-2.5in; c=x d=50% e=2SPX$ /* note */ } x", '}', "a=1;b=-2.5in;c=x;d=50%;e=2SPX$;", ""},
      {"{} x", '}', "", ""},
      {"{A=1 a=2} x", '}', "A=2;", ""},
      {"[x=1", ']', nullptr, "1:1: the style override is not closed with \"]\""},
      {"[x 1]", ']', nullptr, "1:4: the style override x expects \"=\" here"},
      {"[\n  =1]", ']', nullptr, "2:3: a style override expects a name here"},
      {"[x=-]", ']', nullptr, "1:4: the style override x expects a name, a number or a quoted text here"},
      {"[x=]", ']', nullptr, "1:4: the style override x expects a name, a number or a quoted text here"},
      {"[x='open]", ']', nullptr, "1:4: the quoted value of the style override x is not closed"},
      {"[x=1 /* open ]", ']', nullptr, "1:6: a comment is not closed"},
  };
  hk::session &s = ms.session();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    hk::template_scanner sc(grammar, c.source);
    sc.start_statement();
    // The opening bracket has to be the current token before the method is called; the method
    // reads on from there.
    ASSERT_TRUE(sc.scan(expecting(grammar, {"[", "{"})));
    void *style = nullptr;
    ASSERT_EQ(hk::create_host_object(s, "template", "style", {}, &style), vek::status_ok);
    // One character without a terminator, so its length 1 is passed along with it.
    char bracket[1] = {c.close};
    vek::host_arg_item items[4] = {vek::item_pointer(0, &sc), vek::item_text(0, bracket, 1),
                                   vek::item_boolean(0, false), vek::item_boolean(0, true)};
    vek::status_t status =
        vek::kernel_call_method(style, vek::object_class(style), hk::method_read_overrides, 4, items);
    if (c.entries == nullptr) {
      EXPECT_EQ(status, hk::status_style_override);
      // An override that is never closed is reported at its opening bracket, 1:1, while the other
      // errors point at the token or comment that caused them.
      std::string at = std::to_string(sc.error_location().line) + ":" +
                       std::to_string(sc.error_location().column) + ": " + sc.error();
      EXPECT_EQ(at, c.error);
    } else {
      ASSERT_EQ(status, vek::status_ok) << sc.error();
      std::string entries;
      for (const auto &[name, value] : *hk::style_entries_of(style)) entries += name + "=" + value + ";";
      EXPECT_EQ(entries, c.entries);
      // The closing bracket must be used up and nothing after it, so that the parser's next scan
      // finds the "x".
      expecting name(grammar, {"namex"});
      ASSERT_TRUE(sc.scan(name));
      EXPECT_EQ(current(sc), "namex:x") << "the scanner goes on after the bracket";
    }
    vek::object_term(style);
  }
}

}  // namespace
}  // namespace vektest
