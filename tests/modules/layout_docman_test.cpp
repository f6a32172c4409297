/*
 * vekpanes's layouts in an output-delivery context of the stand-in: the
 * layouts of one context share a document manager, a layout ended after
 * its context closed takes the context out of the chain, a destroyed
 * manager pool leaves no context linked, and a layout whose store fails
 * leaves an earlier stored template as it was.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "frame/dispatch.h"
#include "hostkernel/classes/doc_manager.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/template/template_store.h"
#include "hostkernel/output_contexts.h"
#include "hostkernel/pool_hooks.h"
#include "hostkernel/session.h"
#include "layout/instance.h"
#include "tests/modules/module_fixture.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

class layout_docman_test : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vek-layouts-XXXXXX";
    hk::session_options o = module_session_options();
    root_ = mkdtemp(name);
    o.store_dir = root_ + "/store";
    fs::create_directories(o.store_dir);
    session_ = std::make_unique<hk::session>(o);
    std::string error;
    ASSERT_NE(session_->load_module("vekpanes", &error), nullptr) << error;
    ASSERT_EQ(hk::create_host_object(*session_, "template", "style", {}, &output_), 0);
  }
  void TearDown() override {
    vek::object_term(output_);
    session_.reset();
    fs::remove_all(root_);
  }

  void *make_layout() {
    void *object = nullptr;
    EXPECT_EQ(hk::create_host_object(*session_, "template", "layout", {}, &object), 0);
    return object;
  }
  static vek::output_delivery_context *delivery(void *layout) {
    auto record = vek::object_class(layout);
    return reinterpret_cast<vek::layout_instance *>(static_cast<char *>(layout) +
                                                    record->instance_offset)
        ->parent.delivery;
  }

  std::string root_;
  std::unique_ptr<hk::session> session_;
  void *output_ = nullptr;
};

TEST_F(layout_docman_test, LayoutsOfAContextShareItsManagerUntilTheContextCloses) {
  vek::output_delivery_context *context = hk::open_output_context(*session_, output_);
  void *first = make_layout();
  void *second = make_layout();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(delivery(first), context);
  void *manager = context->link.manager;
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(hk::doc_manager_chain(manager), &context->link);
  EXPECT_EQ(context->link.next, nullptr) << "the second layout found the manager";

  EXPECT_EQ(vek::object_term(first), 0);
  EXPECT_EQ(context->link.manager, manager) << "an open context stays linked";
  hk::close_output_context(*session_, context);
  EXPECT_EQ(vek::object_term(second), 0);
  EXPECT_EQ(context->link.manager, nullptr);
  EXPECT_EQ(hk::doc_manager_chain(manager), nullptr);
  EXPECT_EQ(context->flags & vek::delivery_flag_linked, 0u);

  /* Without a context a layout is made all the same. */
  void *alone = make_layout();
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(delivery(alone), nullptr);
  vek::object_term(alone);
}

TEST_F(layout_docman_test, ADestroyedManagerPoolLeavesNoContextLinked) {
  vek::output_delivery_context *context = hk::open_output_context(*session_, output_);
  void *layout = make_layout();
  ASSERT_NE(context->link.manager, nullptr);
  hk::pool *named = hk::find_named_pool(*session_, "__QEL_DOCMAN");
  ASSERT_NE(named, nullptr);
  hk::destroy_pool_with_callbacks(*session_, named);
  EXPECT_EQ(context->link.manager, nullptr);
  hk::close_output_context(*session_, context);
  EXPECT_EQ(vek::object_term(layout), 0);
}

TEST_F(layout_docman_test, AFailedStoreLeavesTheEarlierTemplate) {
  std::string path = session_->options().store_dir + "/page.tpl";
  std::ofstream(path) << "earlier";
  void *layout = make_layout();
  /* An item of a type that has no stored form makes the store fail. */
  vek::layout_node root{};
  root.items[0] = vek::item_pointer(278, &root);
  root.item_count = 1;
  auto record = vek::object_class(layout);
  reinterpret_cast<vek::layout_instance *>(static_cast<char *>(layout) + record->instance_offset)
      ->root = &root;
  EXPECT_TRUE(vek::status_failed(hk::store_template(*session_, layout, "page")));
  std::ifstream in(path);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "earlier");
  size_t files = 0;
  for ([[maybe_unused]] auto &entry : fs::directory_iterator(session_->options().store_dir)) ++files;
  EXPECT_EQ(files, 1u);
  vek::object_term(layout);
}

}  // namespace
}  // namespace vektest
