/*
 * The document manager of an output-delivery context and style lookups,
 * against the stand-in's QEL.DOC_MANAGER and TEMPLATE.STYLE: one manager
 * per context in the named pool, what a destroyed pool does to every
 * context linked to its manager, and lookups through parent styles.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/dispatch.h"
#include "host/services.h"
#include "hostkernel/classes/doc_manager.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/style_class.h"
#include "hostkernel/host_strings.h"
#include "hostkernel/objects.h"
#include "hostkernel/output_contexts.h"
#include "layout/docman.h"
#include "layout/style_lookup.h"
#include "tests/support/module_session.h"

namespace vek {
namespace {

class docman_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(hk::create_host_object(s, "template", "style", {}, &output), status_ok);
  }
  void TearDown() override { object_term(output); }

  void *named_pool() {
    void *p = nullptr;
    EXPECT_EQ(host_named_pool(nullptr, nullptr, "__QEL_DOCMAN", 12, 0, 0, 0, &p), status_ok);
    return p;
  }

  vektest::module_session ms;
  hk::session &s = ms.session();
  void *output = nullptr;   /* any object stands for the output object */
};

TEST_F(docman_test, NoContextNoManager) {
  void *manager = nullptr;
  EXPECT_EQ(docman_get(nullptr, &manager), status_no_delivery_context);
  EXPECT_EQ(manager, nullptr);
}

TEST_F(docman_test, AContextGetsOneManagerInTheNamedPool) {
  output_delivery_context *context = hk::open_output_context(s, output);
  void *first = nullptr, *again = nullptr;
  ASSERT_EQ(docman_get(nullptr, &first), status_ok);
  ASSERT_EQ(docman_get(nullptr, &again), status_ok);
  EXPECT_EQ(first, again);
  EXPECT_EQ(context->link.manager, first);
  EXPECT_EQ(hk::doc_manager_chain(first), &context->link);
  EXPECT_EQ(static_cast<host_object *>(first)->pool, named_pool());
  EXPECT_EQ(s.objects().find(object_class(first))->full_name(), "QEL.DOC_MANAGER");
}

TEST_F(docman_test, DestroyingThePoolUnlinksEveryContextOfItsManagerAndEndsItOnce) {
  output_delivery_context *a = hk::open_output_context(s, output);
  void *manager = nullptr;
  ASSERT_EQ(docman_get(nullptr, &manager), status_ok);
  /* A second context the host linked into the same chain. */
  output_delivery_context *b = hk::open_output_context(s, output);
  b->link = {manager, hk::doc_manager_chain(manager)};
  hk::doc_manager_chain(manager) = &b->link;
  void *other = nullptr;
  output_delivery_context *c = hk::open_output_context(s, output);
  ASSERT_EQ(docman_get(nullptr, &other), status_ok);
  ASSERT_NE(other, manager);

  auto *p = static_cast<hk::pool *>(named_pool());
  EXPECT_EQ(p->live_blocks, 2);
  ASSERT_EQ(host_pool_destroy(p), status_ok);
  for (output_delivery_context *context : {a, b, c}) {
    EXPECT_EQ(context->link.manager, nullptr);
    EXPECT_EQ(context->link.next, nullptr);
  }
  /* A new manager comes in a new named pool. */
  ASSERT_EQ(docman_get(nullptr, &other), status_ok);
  EXPECT_EQ(c->link.manager, other);
}

TEST_F(docman_test, ALookupFollowsParentsOnlyWhenAsked) {
  void *grand = nullptr, *parent = nullptr, *child = nullptr;
  ASSERT_EQ(hk::make_style(s, nullptr, nullptr, {{"font", "Courier"}}, &grand), status_ok);
  ASSERT_EQ(hk::make_style(s, nullptr, grand, {{"color", "red"}}, &parent), status_ok);
  ASSERT_EQ(hk::make_style(s, nullptr, parent, {{"size", "12pt"}}, &child), status_ok);

  struct Case {
    void *style;
    const char *key;
    bool follow;
    const char *value;   /* null: a zero result */
  } cases[] = {
      {child, "size", false, "12pt"}, {child, "color", false, nullptr},
      {child, "color", true, "red"},  {child, "FONT", true, "Courier"},
      {child, "missing", true, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    host_arg_item got = style_value_lookup(c.style, hk::intern_host_string(c.key), c.follow);
    if (c.value == nullptr) {
      EXPECT_EQ(got.type, 0);
      EXPECT_EQ(got.pointer, nullptr);
      continue;
    }
    ASSERT_EQ(got.type, item_type_text);
    EXPECT_EQ(std::string(static_cast<const char *>(got.pointer), got.value.counted.length),
              c.value);
  }
}

}  // namespace
}  // namespace vek
