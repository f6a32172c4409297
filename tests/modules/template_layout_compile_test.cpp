/*
 * The template compiler driving vekpanes's TEMPLATE.LAYOUT: its compile
 * hook hands over the layout language's tables, the compiler calls the
 * layout's reduce actions at each marker, and the template's own part and
 * the layout trees come out of one source.
 */
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "hostkernel/classes/template/symbol_table.h"
#include "hostkernel/classes/template/template_compile.h"
#include "hostkernel/classes/template/template_state.h"
#include "tests/layout/layout_fixture.h"

namespace vektest {
namespace {

// Compiles short layout sources through the kernel's compile method and checks what ends up on the
// layout object: the region tree, the template's own fields, or an error text. A test makes a
// layout, hands it to compile(), and then reads the results back from that same object. Error text
// travels in the source structure, apart from the returned status.
class template_layout_compile_test : public layout_fixture {
 protected:
  // The source is a local passed by address, so its error text is copied out before the return.
  // The copy happens on success too, and the file name set here is the prefix the error cases
  // expect.
  vek::status_t compile(void *object, const std::string &text, std::string *error = nullptr) {
    hk::template_source source;
    source.text = text;
    source.file = "page.layout";
    vek::host_arg_item item = vek::item_pointer(0, &source);
    vek::status_t status = vek::kernel_call_method(object, vek::object_class(object),
                                                   hk::method_compile_template, 1, &item);
    if (error != nullptr) *error = source.error;
    return status;
  }
};

TEST_F(template_layout_compile_test, SourcesBuildTheRootRegionTree) {
  // ENTRYTITLE without a REGION statement still lands in a root region. Statement words match in
  // either case, and only a semicolon ends a statement: without one after Region, the END on the
  // next line becomes a second 311 item of the title.
  struct Case {
    const char *source;
    const char *root;
  } cases[] = {
      {"REGION; ENTRYTITLE 'Sales'; ENDREGION;",
       "0{103:1,5753:1}[1[10{4119:6,380:'SysTitleAndFooterContainer'}[2{153:'Sales'}]]]"},
      {"REGION / COLUMNS=2;", "0{103:1,5753:1,373:2}"},
      {"REGION / WIDTH=50 PCT;", "0{103:1,5753:1,278:'50PCT'}"},
      {"ENTRYTITLE 'By ' x;",
       "0{103:1,5753:1}[1[10{4119:6,380:'SysTitleAndFooterContainer'}[2{153:'By ',311:'x'}]]]"},
      {"region; entrytitle Region\nEND",
       "0{103:1,5753:1}[1[10{4119:6,380:'SysTitleAndFooterContainer'}[2{311:'Region',311:'END'}]]]"},
      {"region; entrytitle Region;\nEND",
       "0{103:1,5753:1}[1[10{4119:6,380:'SysTitleAndFooterContainer'}[2{311:'Region'}]]]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    void *layout = make_layout();
    std::string error;
    ASSERT_EQ(compile(layout, c.source, &error), vek::status_ok) << error;
    EXPECT_EQ(node_text(data(layout).root), c.root);
  }
}

TEST_F(template_layout_compile_test, TemplateStatementsGoToTheTemplatesPartBesideTheTrees) {
  void *layout = make_layout();
  std::string error;
  ASSERT_EQ(compile(layout,
                    "LABEL='Monthly sales'; STYLE=Report; DYNAMIC region = 'north';\n"
                    "REGION; ENTRY region;",
                    &error),
            vek::status_ok)
      << error;
  hk::template_state &t = *hk::template_state_of(layout);
  EXPECT_EQ(t.description.text, "Monthly sales");
  // The size is asserted first because the next line indexes element 0.
  ASSERT_EQ(t.attributes.size(), 1u);
  EXPECT_EQ(t.attributes[0].name + "=" + t.attributes[0].text, "STYLE=Report");
  ASSERT_EQ(t.variables.size(), 1u);
  EXPECT_EQ(t.variables[0].name + "=" + t.variables[0].default_value, "region=north");
  hk::symbol_table *symbols = hk::symbol_table::of(data(layout).parent.symbols);
  ASSERT_NE(symbols, nullptr) << "word 14 is the symbol table";
  // The variable was declared as region, so finding it as REGION shows that the lookup does not
  // depend on the spelling's case.
  EXPECT_NE(symbols->lookup("REGION"), nullptr);

  // A second, fresh layout is loaded from the stored form, so what it shows can only come from
  // storage.
  void *back = make_layout();
  ASSERT_EQ(load(back, stored(layout)), vek::status_ok);
  EXPECT_EQ(hk::template_state_of(back)->description.text, "Monthly sales");
  EXPECT_EQ(node_text(data(back).root), node_text(data(layout).root));
}

TEST_F(template_layout_compile_test, AMalformedSourceNamesFileLineAndColumn) {
  struct Case {
    const char *source;
    const char *error;
  } cases[] = {
      {"REGION;\nENTRYTITLE 'a' / WIDTH=;",
       "ERROR: page.layout:2:24: found \";\" where an integer or a number is expected"},
      {"REGION / COLUMNS=1\n  ROWS 2;", "ERROR: page.layout:2:8: found the integer 2 where \"=\" is expected"},
      {"ENTRY 'never closed;\nREGION;", "ERROR: page.layout:1:7: a quoted string is not closed"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source);
    void *layout = make_layout();
    std::string error;
    EXPECT_EQ(compile(layout, c.source, &error), hk::status_template_source);
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace vektest
