/*
 * What a layout sends while it renders, read back from the trace that
 * vekhost layout render writes: text lines and their System styles,
 * dates and page numbers, images, the nesting of method 451, the header
 * and footer regions of the body and the pages of an event file.
 */
#include <string>
#include <vector>

#include "hostkernel/json.h"
#include "tests/modules/layout_render_fixture.h"

namespace vektest {
namespace {

/* A trace line in short: the event id, then for 823 and 835 their style
 * and kind, for 839 its text and style, for 809 its image; "M451" and
 * "M451 end" for method 451, "R NAME" for a replayed event. */
std::string short_line(const std::string &line) {
  hk::json::value v;
  hk::json::parse_error e;
  // A line that does not parse becomes an entry of its own, so the comparison of the traces shows
  // it in place.
  if (!hk::json::parse(line, &v, &e)) return "bad: " + line;
  // Gives the value of an item as text, whether it is a string, an integer or a boolean. An item
  // that is absent or holds a list gives an empty string, so a missing style shows as a gap in the
  // short line and not as a failure.
  auto item_text = [&](int id) -> std::string {
    const hk::json::value *items = v.find("items");
    // An event without items loops over an empty list. The conditional yields a temporary copy
    // that the range-for keeps alive for the loop; the texts are returned by value, so nothing
    // refers to it afterwards.
    for (const hk::json::value &item : items ? items->items : std::vector<hk::json::value>{}) {
      if (item.find("id")->integer != id) continue;
      const hk::json::value *value = item.find("value");
      if (value->kind == hk::json::kind::string) return value->text;
      if (value->kind == hk::json::kind::integer) return std::to_string(value->integer);
      if (value->kind == hk::json::kind::boolean) return value->boolean ? "true" : "false";
    }
    return "";
  };
  // Method and replay lines are settled before the id is read, because they are named by their
  // method number or event name. A true item 179 tells the closing 451 from the opening one.
  if (const hk::json::value *m = v.find("method"))
    return "M" + std::to_string(m->integer) + (item_text(179) == "true" ? " end" : "");
  if (const hk::json::value *r = v.find("replay")) return "R " + v.find("event")->text;
  std::string out = std::to_string(v.find("id")->integer);
  switch (v.find("id")->integer) {
    // Style SystemFooter and kind 7 give "823 SystemFooter/7". With neither item the slash stays,
    // as "823 /", since only trailing spaces are trimmed.
    case 823: out += " " + item_text(380) + "/" + item_text(4119); break;
    case 835: out += " " + item_text(380); break;
    case 839: out += " " + item_text(153) + "|" + item_text(380); break;
    case 809: out += " " + item_text(102); break;
    // Without item 6013 the space added here is trimmed again, so a plain region reads "2747" and
    // a page header region "2747 32".
    case 2747: case 2748: out += " " + item_text(6013); break;
    default: break;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Keeps one entry for each trace line in the order sent, so a missing, extra or misplaced event
// changes the result.
std::vector<std::string> short_trace(const std::vector<std::string> &lines) {
  std::vector<std::string> out;
  for (const std::string &line : lines) out.push_back(short_line(line));
  return out;
}

// Carries no index and is read through _title1_; the case for _title2_ sends its own event with
// index 2.
const std::string title = R"({"event": "system_title", "vars": {"value": "Q4"}})";

TEST_F(layout_render_test, TextLinesDatesAndImagesSendTheirEvents) {
  // A text line is sent as 823, 835, 839, 837, 825 and a region lies between 2747 and 2748. An
  // unset title still sends its 2920 but none of the text line's events. The number after 2747
  // tells the regions apart: 32 and 65536 for page header and footer, 64 for the by-group region,
  // 16384 and 32768 for the header and footer inside a region. STYLE=Banner changes only the style
  // of 839; the container named in 823 stays.
  struct Case {
    std::string what, source;
    std::vector<std::string> events;      /* event file lines */
    std::vector<std::string> extra;       /* vekhost arguments */
    std::vector<std::string> trace;
  } cases[] = {
      {"an unset _title3_ sends nothing",
       "REGION; ENTRYTITLE _title3_; ENDREGION;", {title}, {},
       {"M451", "2747", "2920", "2748", "M451 end"}},
      {"a literal and a variable: the joined text in SystemTitleN of the variable",
       "REGION; ENTRYTITLE 'Sales ' _title2_; ENDREGION;",
       {R"({"event": "system_title", "vars": {"value": "Q4", "index": 2}})"}, {},
       {"M451", "2747", "2920", "823 SysTitleAndFooterContainer/6", "835",
        "839 Sales Q4|SystemTitle2", "837", "825", "2748", "M451 end"}},
      {"_title1_ gives SystemTitle, a DYNAMIC value joins in",
       "DYNAMIC who = 'nobody'; REGION; ENTRYTITLE who ' ' _title1_; ENDREGION;", {title},
       {"--set", "who=Ann"},
       {"M451", "2747", "2920", "823 SysTitleAndFooterContainer/6", "835", "839 Ann Q4|SystemTitle",
        "837", "825", "2748", "M451 end"}},
      {"a line with its own style keeps it",
       "REGION; ENTRYTITLE _title1_ / STYLE=Banner; ENDREGION;", {title}, {},
       {"M451", "2747", "2920", "823 SysTitleAndFooterContainer/6", "835", "839 Q4|Banner", "837",
        "825", "2748", "M451 end"}},
      {"_footnote1_ gives SystemFooter",
       "REGION; ENTRYFOOTNOTE _footnote1_; ENDREGION;",
       {R"({"event": "system_footer", "vars": {"value": "Source: audit"}})"}, {},
       {"M451", "2747", "2920", "823 SystemFooter/7", "835", "839 Source: audit|SystemFooter", "837",
        "825", "2748", "M451 end"}},
      {"_byline_ gives Byline in the by-group region, rendered when the page has a byline",
       "BYGROUPREGION; ENTRY _byline_; ENDBYGROUPREGION; REGION; ENDREGION;",
       {R"({"event": "byline", "vars": {"value": "Region=North"}})"}, {},
       {"M451", "2747 64", "2920", "823 BylineContainer/19", "835", "839 Region=North|Byline", "837",
        "825", "2748 64", "2747", "2748", "M451 end"}},
      {"an MVAR takes the macro variable, an NMVAR its default",
       "MVAR m; NMVAR n = 7; REGION; ENTRY m '/' n; ENDREGION;", {}, {"--macro", "m=six"},
       {"M451", "2747", "2920", "823 /", "835", "839 six/7|", "837", "825", "2748",
        "M451 end"}},
      {"a date and a page number carry their prepared items",
       "REGION; DATE; PAGENO; ENDREGION;", {}, {},
       {"M451", "2747", "823 BodyDate/22", "835 BodyDate", "839 _date_|", "837", "825",
        "823 PageNo/20", "835 PageNo", "839 _pageno_|", "837", "825", "2748", "M451 end"}},
      {"an image named by a quoted text and one by a variable",
       "DYNAMIC pic = 'b.png'; REGION; IMAGE 'a.png'; IMAGE pic; ENDREGION;", {}, {},
       {"M451", "2747", "2920", "809 a.png", "2920", "809 b.png", "2748", "M451 end"}},
      {"the page header renders first and the footer last, nested: 451 once each way",
       "PAGEHEADERREGION; ENTRY 'top'; ENDPAGEHEADERREGION; REGION; ENTRY 'mid'; ENDREGION;"
       " PAGEFOOTERREGION; ENTRY 'end'; ENDPAGEFOOTERREGION;", {}, {},
       {"M451", "2747 32", "2920", "823 /", "835", "839 top|", "837", "825", "2748 32", "2747",
        "2920", "823 /", "835", "839 mid|", "837", "825", "2748", "2747 65536", "2920", "823 /",
        "835", "839 end|", "837", "825", "2748 65536", "M451 end"}},
      {"the current region's header and footer regions, inside it",
       "REGION; HEADERREGION; ENTRY 'h'; ENDHEADERREGION; ENTRY 'b';"
       " FOOTERREGION; ENTRY 'f'; ENDFOOTERREGION; ENDREGION;", {}, {},
       {"M451", "2747", "2747 16384", "2920", "823 /", "835", "839 h|", "837", "825", "2748 16384",
        "2920", "823 /", "835", "839 b|", "837", "825", "2747 32768", "2920", "823 /", "835",
        "839 f|", "837", "825", "2748 32768", "2748", "M451 end"}},
      {"pages after the first begin with 948 {949: 1}",
       "REGION; ENDREGION;", {R"({"event": "page"})", R"({"event": "page"})"}, {},
       {"M451", "2747", "2748", "M451 end", "M451", "948", "2747", "2748", "M451 end"}},
  };
  // Template t and e.jsonl are written anew for each case, so render has to run before trace() is
  // read. An event file without lines still renders one page, and two page events render two, not
  // three.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(compile("t", c.source), "");
    run_result r = render("t", events("e.jsonl", c.events), c.extra);
    // Does not stop the case on a bad status, so the trace is compared and shown as well.
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(short_trace(trace()), c.trace);
  }
}

}  // namespace
}  // namespace vektest
