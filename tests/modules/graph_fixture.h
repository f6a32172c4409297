/*
 * A session for graph tests: vekplot loaded, the build's print service as
 * NUV_OR_PRINT, a destination folder of the test's own, and graphs output
 * through the real view classes as vekhost graph outputs them.
 */
#ifndef VEK_TESTS_MODULES_GRAPH_FIXTURE_H
#define VEK_TESTS_MODULES_GRAPH_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "frame/dispatch.h"
#include "host/graph.h"
#include "hostkernel/classes/graph/graph_destination.h"
#include "hostkernel/classes/graph/graph_driver.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/session.h"
#include "tests/modules/module_fixture.h"
#include "tests/modules/source_text.h"

namespace vektest {

inline std::string print_service_folder() { return VEK_TEST_PRINT_SERVICE_DIR; }
inline std::string example_report() {
  return std::string(VEK_TEST_SOURCE_DIR) + "/examples/graphs/sales.json";
}

// Reads in binary so that picture bytes arrive unchanged. A file that cannot be opened gives an
// empty string, just as an empty file does.
inline std::string file_bytes(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class graph_session_test : public scratch_folder_test {
 protected:
  // The base goes first because it provides root_, which becomes the session's output folder. The
  // environment is set before any graph is drawn, and VEKROOT is cleared so that a value from the
  // caller's shell cannot choose the print service.
  void SetUp() override {
    scratch_folder_test::SetUp();
    ::setenv("NUV_OR_PRINT", print_service_folder().c_str(), 1);
    ::unsetenv("VEKROOT");
    hk::session_options o = module_session_options();
    o.output_dir = root_.string();
    session_ = std::make_unique<hk::session>(o);
    std::string error;
    ASSERT_NE(session_->load_module("vekplot", &error), nullptr) << error;
  }
  // The session goes before the base tears down, as its output folder is root_.
  void TearDown() override {
    session_.reset();
    scratch_folder_test::TearDown();
  }

  hk::graph_settings settings(hk::graph_kind kind = hk::graph_kind::html) {
    hk::graph_settings g;
    g.kind = kind;
    g.folder = root_.string();
    g.title = "test";
    return g;
  }

  // A failure is reported but does not stop the test; the caller then gets null unless the call
  // set the pointer.
  void *destination(const hk::graph_settings &g) {
    void *d = nullptr;
    EXPECT_EQ(hk::make_graph_destination(*session_, g, &d), vek::status_ok);
    return d;
  }

  // The kind is not taken from dest, so a test with a script or document destination has to pass
  // it here as well. The graph gets no description; a test that needs one builds its own request.
  vek::status_t output(void *dest, const std::string &ve, const std::string &name,
                       hk::graph_kind kind = hk::graph_kind::html, const std::string &version = "") {
    hk::graph_request r{example_report(), ve, name, "", version};
    return hk::output_graph(*session_, dest, kind, r);
  }

  /* Log records of a catalogue message. */
  int messages(int number) const {
    // Message numbers belong to a catalogue, so the same number from a catalogue other than 580 is
    // not counted.
    int n = 0;
    for (const auto &r : session_->log().records())
      if (r.catalogue == 580 && r.number == number) ++n;
    return n;
  }

  // Owned through a pointer so that a test can drop the session and start another with different
  // options.
  std::unique_ptr<hk::session> session_;
};

}  // namespace vektest

#endif
