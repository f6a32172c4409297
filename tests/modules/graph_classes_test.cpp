/*
 * vekplot's class requests: which family and class select which class, the
 * definitions the stand-in receives, and the graph template's own methods.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/dispatch.h"
#include "host/graph_ids.h"
#include "host/ids.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/objects.h"
#include "tests/modules/graph_fixture.h"

namespace {

using vektest::graph_session_test;
using GraphSession = graph_session_test;

// One row of the class table: the request, its status, and two traces it may leave, a defined
// class and message 388. A refused row has a null defined, so no lookup is made for it.
struct rule_case {
  const char *family;
  const char *klass;
  vek::status_t status;
  const char *defined;      /* FAMILY.CLASS defined, or null */
  int message_388;          /* times message 388 was issued */
};

class GraphClassRules : public graph_session_test,
                        public ::testing::WithParamInterface<rule_case> {};

// The request passes a null record, as for a class not yet defined, and the class is then looked
// up in the session to show that the definition really arrived.
TEST_P(GraphClassRules, SelectTheClassOrRefuse) {
  const rule_case &c = GetParam();
  vek::status_t status = vektest::request_class(*session_, "vekplot", c.family, c.klass, nullptr);
  EXPECT_EQ(status, c.status);
  // The count covers the whole log, which works because each test starts with a session of its
  // own.
  EXPECT_EQ(messages(388), c.message_388);
  if (c.defined) {
    // The text is split at its dot because find takes family and class apart: TEMPLATE.TARNGRAPH
    // becomes TEMPLATE and TARNGRAPH. Both are in upper case whatever case the request used.
    std::string full = c.defined;
    size_t dot = full.find('.');
    hk::host_class *found = session_->objects().find(full.substr(0, dot), full.substr(dot + 1));
    ASSERT_NE(found, nullptr) << c.defined;
  }
  // A refusal takes one of two forms. With message 388 the inserts are not checked; without it
  // they must be exactly the class as the caller spelled it and the module name padded with a
  // blank to eight characters.
  if (status == vek::status_unknown_class && c.message_388 == 0) {
    /* Step j names the class and the module. */
    EXPECT_EQ(session_->inserts().peek(),
              (std::vector<std::string>{c.klass, "VEKPLOT "}));
  }
}

// TarnGraph and TarnGraphView depend on the family too, compared without regard to case and as a
// whole word: gendoc matches and GENDOCX does not. The image, XML and generic views go by class
// name, and the family they are defined in can differ from the one requested: qel with
// XmlTarnGraphView defines SCRIPT.XMLTARNGRAPHVIEW.
INSTANTIATE_TEST_SUITE_P(
    Rules, GraphClassRules,
    ::testing::Values(
        rule_case{"template", "TarnGraph", vek::status_ok, "TEMPLATE.TARNGRAPH", 0},
        rule_case{"gendoc", "tarngraphview", vek::status_ok, "GENDOC.TARNGRAPHVIEW", 0},
        rule_case{"PRINTER", "TarnGraphView", vek::status_ok, "PRINTER.TARNGRAPHVIEW", 0},
        rule_case{"Markup", "TARNGRAPHVIEW", vek::status_ok, "MARKUP.TARNGRAPHVIEW", 0},
        rule_case{"script", "TarnGraphView", vek::status_ok, "SCRIPT.TARNGRAPHVIEW", 0},
        /* A family that only begins with GENDOC, or the template family. */
        rule_case{"GENDOCX", "TarnGraphView", vek::status_unknown_class, nullptr, 1},
        rule_case{"template", "TarnGraphView", vek::status_unknown_class, nullptr, 1},
        /* By class name alone. */
        rule_case{"anything", "TarnGraphImage", vek::status_ok, "QEL.TARNGRAPHIMAGE", 0},
        rule_case{"qel", "XmlTarnGraphView", vek::status_ok, "SCRIPT.XMLTARNGRAPHVIEW", 0},
        rule_case{"x", "GenTarnGraphView", vek::status_ok, "SCRIPT.GENTARNGRAPHVIEW", 0},
        rule_case{"template", "Layout", vek::status_unknown_class, nullptr, 0},
        rule_case{"qel", "TarnGraphImages", vek::status_unknown_class, nullptr, 0}),
    [](const ::testing::TestParamInfo<rule_case> &info) {
      // GoogleTest accepts letters, digits and underscores in a parameter name and needs each name
      // to be unique. Other characters are therefore replaced, and the row's index is added at the
      // end: the first row becomes template_TarnGraph_0.
      std::string name = std::string(info.param.family) + "_" + info.param.klass;
      for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name + "_" + std::to_string(info.index);
    });

// The handler takes the address of a cell that points to the request, hence the two levels here.
// Action 0 must return ok even though the request is all zeros and names no class.
TEST_F(GraphSession, ActionZeroAnswersNothing) {
  vek::class_request r{};
  void *cell = &r;
  EXPECT_EQ(session_->find_module("vekplot")->request_handler()(0, &cell), vek::status_ok);
}

// The first request for each class passes no record and defines it; the second passes the record
// found in the session, which must be accepted as it stands.
TEST_F(GraphSession, ASecondRequestInstallsAgainWithoutDefining) {
  ASSERT_EQ(vektest::request_class(*session_, "vekplot", "qel", "XmlTarnGraphView", nullptr),
            vek::status_ok);
  hk::host_class *xml = session_->objects().find("SCRIPT", "XMLTARNGRAPHVIEW");
  ASSERT_NE(xml, nullptr);
  EXPECT_EQ(vektest::request_class(*session_, "vekplot", "qel", "XmlTarnGraphView", &xml->record),
            vek::status_ok);
  ASSERT_EQ(vektest::request_class(*session_, "vekplot", "qel", "TarnGraphImage", nullptr),
            vek::status_ok);
  hk::host_class *image = session_->objects().find("QEL", "TARNGRAPHIMAGE");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(vektest::request_class(*session_, "vekplot", "qel", "TarnGraphImage", &image->record),
            vek::status_ok);
  EXPECT_TRUE(image->installs(vek::method_render));
  /* The XML view inherits every method of the markup view. */
  EXPECT_FALSE(xml->installs(vek::method_setup));
  // The parent lies in another family: the view is SCRIPT's, and what it does not install comes
  // from MARKUP.
  EXPECT_EQ(xml->parent, session_->objects().find("MARKUP", "TARNGRAPHVIEW"));
}

// Values are stored with the attribute call and read back through the template query, which the
// class leaves to its parent. A wrong parent or a broken store would both show up here.
TEST_F(GraphSession, TheTemplateDefinitionAndItsValues) {
  void *t = nullptr;
  ASSERT_EQ(hk::create_host_object(*session_, "template", "TarnGraph", {}, &t), vek::status_ok);
  hk::host_class *c = session_->objects().find("TEMPLATE", "TARNGRAPH");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->instance_size, 280);
  /* 263 is listed, not installed: the parent answers it. */
  EXPECT_FALSE(c->installs(vek::method_template_query));
  EXPECT_TRUE(c->installs(vek::method_store));
  vek::host_arg_item set[] = {vek::item_text(vek::attr_graph_report, "r.json"),
                              vek::item_text(vek::attr_graph_ve, "bar")};
  ASSERT_EQ(vek::object_call_fixed(t, vek::method_set_attributes, 2, set), vek::status_ok);
  uint64_t scratch = 0;
  // The first two items are the query's head and a scratch pointer; the answers are written into
  // the items after them, in the order asked. The results are therefore read from positions 2 to
  // 4.
  vek::host_arg_item query[] = {vek::item_of(0, vek::item_type_query_head), vek::item_pointer(0, &scratch),
                                vek::item_of(vek::attr_graph_ve, vek::item_type_text),
                                vek::item_of(vek::attr_graph_report, vek::item_type_text),
                                vek::item_of(vek::attr_kpi_index, vek::item_type_int)};
  ASSERT_EQ(vek::kernel_call_method(t, nullptr, vek::method_template_query, 5, query), vek::status_ok);
  // A text answer comes with its length, and the string is built from that count, not from a
  // terminating null.
  EXPECT_EQ(std::string(static_cast<char *>(query[2].pointer), query[2].value.counted.length), "bar");
  EXPECT_EQ(std::string(static_cast<char *>(query[3].pointer), query[3].value.counted.length), "r.json");
  // The KPI index was never set above, so 1 is its default.
  EXPECT_EQ(query[4].value.i, 1);
  /* Method 4 does nothing and returns 0. */
  EXPECT_EQ(vek::object_term(t), vek::status_ok);
}

}  // namespace
