/*
 * Running vekhost tagset in a folder of its own: the folder holds the
 * tagsets and event files a test writes and the output folder, and is
 * removed afterwards.
 */
#ifndef VEK_TESTS_MODULES_TAGSET_FIXTURE_H
#define VEK_TESTS_MODULES_TAGSET_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/modules/module_fixture.h"

namespace vektest {

// Gives a test a fresh temporary folder and deletes it with all its contents afterwards. Scripts
// and event files are written into it, their paths go to vekhost together with the output folder,
// and the results are read back as text or as a map of names to contents. The paths hold good
// between SetUp and TearDown.
class tagset_run : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek-tagset-XXXXXX";
    // mkdtemp replaces the X's in the array itself, so the path is copied to root after the call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    out = root + "/out";
  }
  void TearDown() override {
    // With an error code remove_all reports a failure there instead of throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  std::string write(const std::string &name, const std::string &text) {
    std::string path = root + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete when its
    // path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  /* Every file under a folder, by its name relative to the folder. */
  static std::map<std::string, std::string> files_of(const std::string &folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file())
        files[std::filesystem::relative(it->path(), folder).string()] = read(it->path().string());
    return files;
  }
  run_result run_tagset(const std::string &script, const std::string &events,
                    std::vector<std::string> more = {}) {
    std::vector<std::string> args{"tagset", script, events, "--out", out};
    args.insert(args.end(), more.begin(), more.end());
    return run_vekhost(args);
  }
  static std::string example(const std::string &name) {
    return std::string(VEK_TEST_SOURCE_DIR) + "/examples/" + name;
  }
  static std::string golden(const std::string &name) {
    return std::string(VEK_TEST_SOURCE_DIR) + "/tests/golden/" + name;
  }

  std::string root;
  std::string out;
};

}  // namespace vektest

#endif
