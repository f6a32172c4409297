/*
 * The fixture of the script object tests: a stand-in session with vekrun
 * loaded, a script folder assigned to the fileref VEKRUN, an item-store
 * folder, and QEL.LUA objects made and driven the way the host drives them
 * (the class manager, method calls by id, the end method).
 */
#ifndef VEK_TESTS_MODULES_SCRIPT_TEST_FIXTURE_H
#define VEK_TESTS_MODULES_SCRIPT_TEST_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/item.h"
#include "hostkernel/environment.h"
#include "hostkernel/loader.h"
#include "hostkernel/pool.h"
#include "hostkernel/session.h"
#include "script/script_object.h"
#include "tests/modules/module_fixture.h"

namespace vektest {

namespace fs = std::filesystem;

class script_test : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vekrun-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(scripts_dir());
    fs::create_directories(store_dir());
    fs::create_directories(output_dir());
    hk::session_options options = module_session_options();
    if (with_store()) options.store_dir = store_dir();
    options.output_dir = output_dir();
    session_ = std::make_unique<hk::session>(options);
    std::string error;
    ASSERT_NE(session_->load_module("vekrun", &error), nullptr) << error;
    environment_ = session_->make_environment("script test");
    pool_ = session_->make_pool(environment_, "script test");
    environment_->node_pool = pool_;
  }

  void TearDown() override {
    for (void *object : objects_)
      if (object) vek::object_term(object);
    objects_.clear();
    session_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  /* Whether the session has an item-store folder. */
  virtual bool with_store() const { return true; }

  hk::session &session() { return *session_; }
  hk::pool &pool() { return *pool_; }
  hk::environment &environment() { return *environment_; }

  std::string scripts_dir() const { return root_ + "/scripts"; }
  std::string store_dir() const { return root_ + "/store"; }
  std::string output_dir() const { return root_ + "/out"; }

  static void write_file(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }

  /* A member NAME.lua of the script folder (written before the object is
   * made: the folder is read when the object opens it). */
  void write_script(const std::string &name, const std::string &text) {
    write_file(scripts_dir() + "/" + name + ".lua", text);
  }

  /* A stored item NAME of the item store. */
  void write_item(const std::string &name, const std::string &text) {
    write_file(store_dir() + "/" + name + ".lua", text);
  }

  /* A script of tests/scripts copied into the script folder. */
  void copy_script(const std::string &name) {
    fs::copy_file(std::string(VEK_TEST_SOURCE_DIR) + "/tests/scripts/" + name + ".lua",
                  scripts_dir() + "/" + name + ".lua", fs::copy_options::overwrite_existing);
  }

  void assign_script_folder() {
    ASSERT_EQ(session_->assign_fileref("VEKRUN", scripts_dir()), vek::status_ok);
  }

  /* A QEL.LUA object through the class manager, as the host makes one. */
  void *create(vek::status_t *status_out = nullptr, const char *family = "qel",
               const char *klass = "lua") {
    vek::host_arg_item items[4] = {
        vek::item_text(vek::attr_family, family), vek::item_text(vek::attr_class, klass),
        vek::item_object(vek::attr_out, nullptr),
        vek::item_pointer(vek::attr_environment, environment_)};
    vek::status_t status = vek::kernel_call_method(session_->class_manager(), nullptr,
                                                   vek::method_create_object, 4, items);
    if (status_out) *status_out = status;
    void *object = vek::status_failed(status) ? nullptr : items[2].value.ptr;
    if (object) objects_.push_back(object);
    return object;
  }

  void end(void *object) {
    for (void *&kept : objects_)
      if (kept == object) kept = nullptr;
    vek::object_term(object);
  }

  /* Runs a script: the name, then the run's own items, then (when given)
   * an item 642 and the script options. */
  vek::status_t run(void *object, const std::string &name,
                    std::vector<vek::host_arg_item> run_items = {},
                    const std::vector<vek::host_arg_item> *script_options = nullptr) {
    std::vector<vek::host_arg_item> items;
    items.push_back(vek::item_text(0, name.data(), static_cast<uint16_t>(name.size())));
    items.insert(items.end(), run_items.begin(), run_items.end());
    if (script_options) {
      items.push_back(vek::item_int(vek::attr_script_options, 0));
      items.insert(items.end(), script_options->begin(), script_options->end());
    }
    return vek::kernel_call_method(object, nullptr, vek::method_run_script,
                                   static_cast<int32_t>(items.size()), items.data());
  }

  /* Calls a global function with method 5033; results come back in
   * *results when it is given. */
  vek::status_t call(void *object, const std::string &function,
                     std::vector<vek::host_arg_item> arguments = {},
                     vek::host_arg_item *results = nullptr) {
    std::vector<vek::host_arg_item> items;
    items.push_back(vek::item_text(0, function.data(), static_cast<uint16_t>(function.size())));
    if (results) items.push_back(vek::item_list(vek::attr_result_list, nullptr, 0));
    items.insert(items.end(), arguments.begin(), arguments.end());
    vek::status_t status = vek::kernel_call_method(object, nullptr, vek::method_call_function,
                                                   static_cast<int32_t>(items.size()),
                                                   items.data());
    if (results) *results = items[1];
    return status;
  }

  /* The instance data of a QEL.LUA object. */
  static vek::script_object *instance(void *object) {
    return reinterpret_cast<vek::script_object *>(
        static_cast<char *>(object) + vek::object_class(object)->instance_offset);
  }

  /*
   * The number of values on the object's Lua stack.  The tests cannot call
   * the runtime (it lives inside the module), so this reads the state's
   * stack top and base, the third and fourth words of the runtime's state
   * record; a stack value is 16 bytes.
   */
  static int stack_height(void *object) {
    auto words = reinterpret_cast<char *const *>(instance(object)->state);
    return static_cast<int>((words[2] - words[3]) / 16);
  }

  /* The log from record index mark on. */
  std::vector<hk::log_record> log_since(size_t mark) const {
    const auto &records = session_->log().records();
    return {records.begin() + static_cast<std::ptrdiff_t>(std::min(mark, records.size())),
            records.end()};
  }
  size_t log_mark() const { return session_->log().records().size(); }

  /* The records of catalogue 580, as "number: insert|insert". */
  std::vector<std::string> catalogued_since(size_t mark) const {
    std::vector<std::string> lines;
    for (const hk::log_record &r : log_since(mark)) {
      if (r.catalogue != 580) continue;
      std::string line = std::to_string(r.number) + ":";
      for (size_t i = 0; i < r.inserts.size(); ++i) line += (i ? "|" : " ") + r.inserts[i];
      lines.push_back(line);
    }
    return lines;
  }

  /* Text kept alive for items. */
  const char *keep(std::string text) { return texts_.emplace_back(std::move(text)).c_str(); }

 private:
  std::string root_;
  std::unique_ptr<hk::session> session_;
  hk::environment *environment_ = nullptr;
  hk::pool *pool_ = nullptr;
  std::vector<void *> objects_;
  std::deque<std::string> texts_;
};

}  // namespace vektest

#endif
