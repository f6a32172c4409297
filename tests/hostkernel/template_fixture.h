/*
 * A TEMPLATE.TEMPLATE object that compiles with the layout language's
 * parse tables: its provider handle answers vekpanes's descriptor.  The
 * object's own method 262 runs only the actions every template shares, so
 * a source compiles to the template's part without any layout tree.
 */
#ifndef VEK_TESTS_HOSTKERNEL_TEMPLATE_FIXTURE_H
#define VEK_TESTS_HOSTKERNEL_TEMPLATE_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "host/parse_tables.h"
#include "host/services.h"
#include "host/template.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/template/template_compile.h"
#include "hostkernel/classes/template/template_state.h"
#include "hostkernel/session.h"
#include "layout/parse_tables.h"
#include "tests/support/module_session.h"

namespace vektest {

/* A provider as the compiler calls it. */
inline vek::parse_table_descriptor *layout_tables(void *, void *, void *) {
  return const_cast<vek::parse_table_descriptor *>(&vek::layout_parse_tables);
}

class template_compiler_test : public ::testing::Test {
 protected:
  void TearDown() override {
    for (void *object : objects_) vek::object_term(object);
  }

  void *make_template(const char *klass = "template") {
    void *object = nullptr;
    EXPECT_EQ(hk::create_host_object(s, "template", klass, {}, &object), vek::status_ok);
    if (object == nullptr) return nullptr;
    objects_.push_back(object);
    auto part = reinterpret_cast<vek::template_part *>(
        static_cast<char *>(object) + vek::object_class(object)->instance_offset);
    EXPECT_EQ(host_make_callback(reinterpret_cast<void *>(&layout_tables), &part->provider,
                                 nullptr, ms.handle()),
              vek::status_ok);
    return object;
  }

  /* Compiles a source into a new template; the status, with the error
   * line in *error. */
  vek::status_t compile(void *object, const std::string &text, std::string *error = nullptr,
                        std::vector<uint32_t> *counts = nullptr) {
    hk::template_source source;
    source.text = text;
    source.file = "t.layout";
    source.production_counts = counts;
    vek::host_arg_item item = vek::item_pointer(0, &source);
    vek::status_t status = vek::kernel_call_method(object, vek::object_class(object),
                                                   hk::method_compile_template, 1, &item);
    if (error != nullptr) *error = source.error;
    statements_ = source.statements;
    return status;
  }

  hk::template_state &state(void *object) { return *hk::template_state_of(object); }

  module_session ms;
  hk::session &s = ms.session();
  std::vector<void *> objects_;
  int32_t statements_ = 0;
};

}  // namespace vektest

#endif
