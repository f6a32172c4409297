/*
 * A stand-in session writing into a fresh output folder of its own, and
 * small helpers for calling the output layer's objects.
 */
#ifndef VEK_TESTS_HOSTKERNEL_OUTPUT_FIXTURE_H
#define VEK_TESTS_HOSTKERNEL_OUTPUT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/dispatch.h"
#include "host/item.h"
#include "hostkernel/session.h"
#include "tests/support/module_session.h"

namespace outtest {

class temp_folder {
 public:
  temp_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vek-output-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~temp_folder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  temp_folder(const temp_folder &) = delete;
  temp_folder &operator=(const temp_folder &) = delete;
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool exists(const std::string &path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

inline hk::session_options options_for(const temp_folder &folder) {
  hk::session_options o;
  o.output_dir = folder.path();
  return o;
}

/* A session whose output folder is a fresh temporary folder; the test plays
 * a module in it, so that host services are called through their stubs. */
class OutputTest : public ::testing::Test {
 protected:
  vek::status_t call(void *object, uint32_t id, std::vector<vek::host_arg_item> items) {
    last = std::move(items);
    return vek::kernel_call_method(object, nullptr, id, static_cast<int32_t>(last.size()),
                                   last.data());
  }
  std::string status_message(vek::status_t status) {
    return hk::status_text(status, s.inserts().take_for(status));
  }

  temp_folder out;
  vektest::module_session ms{options_for(out)};
  hk::session &s = ms.session();
  std::vector<vek::host_arg_item> last;
};

}  // namespace outtest

#endif
