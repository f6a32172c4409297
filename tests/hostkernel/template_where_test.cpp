/*
 * A stored WHERE expression is compiled again when it is read: a text
 * that is not an expression of the language is refused like any damaged
 * value, and the reader stays where it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/services.h"
#include "hostkernel/classes/template/store_stream_class.h"
#include "hostkernel/session.h"
#include "hostkernel/store_values.h"
#include "hostkernel/where_expression.h"
#include "tests/support/module_session.h"

namespace {

TEST(TemplateWhere, AStoredExpressionIsReadOnlyWhenItCompiles) {
  struct Case {
    const char *text;
    bool reads;
  } cases[] = {
      {"name = 'Class'", true}, {"not (a ne 1 or b = \"x\")", true}, {"x", false},
      {"a = 1)", false},        {"(a = 1", false},                   {"", false},
  };
  vektest::module_session ms;
  hk::session &s = ms.session();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string bytes;
    ASSERT_EQ(hk::put_stored_text(bytes, c.text), vek::status_ok);
    vek::store_stream reader = hk::store_stream_over(bytes);
    void *read = nullptr;
    vek::status_t status = host_stream_read_expr(&read, &s.default_pool(), &reader, nullptr, 1);
    if (c.reads) {
      ASSERT_EQ(status, vek::status_ok);
      EXPECT_EQ(hk::expression_text(*static_cast<hk::where_expression *>(read)), c.text);
    } else {
      EXPECT_EQ(status, hk::status_stored_value_damaged);
      EXPECT_EQ(reader.offset, 0);
    }
  }
}

}  // namespace
