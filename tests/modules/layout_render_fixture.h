/*
 * Layout render tests: layouts compiled from source into a template store
 * folder of their own, rendered and described by vekhost as a user runs
 * it, and the trace lines a render writes.
 */
#ifndef VEK_TESTS_MODULES_LAYOUT_RENDER_FIXTURE_H
#define VEK_TESTS_MODULES_LAYOUT_RENDER_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fstream>
#include <sstream>

#include "frame/dispatch.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/template/template_compile.h"
#include "hostkernel/classes/template/template_store.h"
#include "hostkernel/session.h"
#include "tests/support/file_text.h"
#include "tests/modules/module_fixture.h"

namespace vektest {

class layout_render_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /* Compiles source and stores it as the template name; the compiler's
   * error line when it does not compile. */
  std::string compile(const std::string &name, const std::string &source);
  /* Writes an event file (one line per element) and gives its path. */
  std::string events(const std::string &file, const std::vector<std::string> &lines);
  /* vekhost layout render NAME EVENTS --store --out --today 2026-12-30 and
   * the extra arguments. */
  run_result render(const std::string &name, const std::string &events,
                    const std::vector<std::string> &extra = {});
  /* The lines of out/trace.jsonl; empty when there is none. */
  std::vector<std::string> trace() const;
  std::string page() const;

  std::unique_ptr<temp_folder> folder_;
  std::filesystem::path store_, out_;
  std::unique_ptr<hk::session> session_;
};

inline void layout_render_test::SetUp() {
  folder_ = std::make_unique<temp_folder>("vek-render");
  store_ = folder_->path() / "store";
  out_ = folder_->path() / "out";
  std::filesystem::create_directories(store_);
  hk::session_options o = module_session_options();
  o.store_dir = store_.string();
  session_ = std::make_unique<hk::session>(o);
  std::string error;
  ASSERT_NE(session_->load_module("vekpanes", &error), nullptr) << error;
}

inline void layout_render_test::TearDown() {
  session_.reset();
  folder_.reset();
}

inline std::string layout_render_test::compile(const std::string &name, const std::string &source) {
  void *layout = nullptr;
  if (hk::create_host_object(*session_, "template", "layout", {}, &layout) != vek::status_ok)
    return "no layout object";
  hk::template_source s;
  s.text = source;
  s.file = name + ".layout";
  s.name = name;
  vek::host_arg_item item = vek::item_pointer(0, &s);
  vek::status_t status =
      vek::kernel_call_method(layout, nullptr, hk::method_compile_template, 1, &item);
  if (!vek::status_failed(status)) status = hk::store_template(*session_, layout, name);
  vek::object_term(layout);
  if (vek::status_failed(status)) return s.error.empty() ? "status " + std::to_string(status) : s.error;
  return {};
}

inline std::string layout_render_test::events(const std::string &file,
                                       const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) text += line + "\n";
  return folder_->write(file, text).string();
}

inline run_result layout_render_test::render(const std::string &name, const std::string &events,
                                      const std::vector<std::string> &extra) {
  std::vector<std::string> args = {"layout", "render", name, events, "--store", store_.string(),
                                   "--out", out_.string(), "--today", "2026-12-30"};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_vekhost(args);
}

inline std::vector<std::string> layout_render_test::trace() const {
  std::istringstream in(read_file(out_ / "trace.jsonl"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string layout_render_test::page() const { return read_file(out_ / "layout.html"); }


}  // namespace vektest

#endif
