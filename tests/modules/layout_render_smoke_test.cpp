/*
 * Compiles one template with page header, body, page footer and by-group regions, renders it from
 * a short event file and prints the trace and the page. The checks cover the compile and the exit
 * status; the printed text is there to be read and is compared with nothing.
 */
#include "tests/modules/layout_render_fixture.h"

namespace vektest {
namespace {

TEST_F(layout_render_test, Smoke) {
  ASSERT_EQ(compile("sales", R"(LABEL='Quarterly sales page';
DYNAMIC region = 'North' 'Region shown';
PAGEHEADERREGION;
  ENTRYTITLE _title1_;
  ENTRYTITLE 'Region: ' region;
ENDPAGEHEADERREGION;
REGION / WIDTH=100 PCT;
  IMAGE 'logo.png' / WIDTH=2in;
  ENTRY 'Sales by quarter';
  SELECT Sales.Tbl;
  DATE;
ENDREGION;
PAGEFOOTERREGION;
  ENTRYFOOTNOTE _footnote1_;
  PAGENO;
ENDPAGEFOOTERREGION;
BYGROUPREGION; ENTRY _byline_; ENDBYGROUPREGION;
)"), "");
  // The title, footer and by line stand outside the entry, while the table lies between the output
  // start and end. The entry's path is the one the template's SELECT names.
  std::string e = events("sales.jsonl", {
R"({"event": "system_title", "vars": {"value": "Sales <b>&"}})",
R"({"event": "system_footer", "vars": {"value": "Confidential"}})",
R"({"event": "byline", "vars": {"value": "Region=North"}})",
R"({"event": "output", "vars": {"state": "start", "path": "Sales.Tbl", "label": "Sales table"}})",
R"({"event": "table", "vars": {"state": "start", "name": "sales"}})",
R"({"event": "row", "vars": {"state": "start"}})",
R"({"event": "header", "vars": {"value": "Quarter"}})",
R"({"event": "data", "vars": {"value": 1250}})",
R"({"event": "row", "vars": {"state": "end"}})",
R"({"event": "table", "vars": {"state": "end"}})",
R"({"event": "output", "vars": {"state": "end"}})"});
  run_result r = render("sales", e);
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  for (auto &l : trace()) std::cout << l << "\n";
  std::cout << page();
}

}  // namespace
}  // namespace vektest
