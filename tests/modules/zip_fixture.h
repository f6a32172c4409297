/*
 * What the zip tests share: a session output folder under /tmp, scripts
 * run there through vekhost, shell commands (zip, unzip, zipinfo) run in
 * it, and a small tree of files to archive.
 */
#ifndef VEK_TESTS_MODULES_ZIP_FIXTURE_H
#define VEK_TESTS_MODULES_ZIP_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/modules/module_fixture.h"
#include "tests/support/file_text.h"

namespace vektest {

class zip_test : public ::testing::Test {
 protected:
  zip_test() : folder_("vek-zip") { std::filesystem::create_directories(out()); }

  std::filesystem::path root() const { return folder_.path(); }
  /* The session's output folder, where scripts and commands work. */
  std::filesystem::path out() const { return folder_.path() / "out"; }

  /* Runs the script text with the output folder out(). */
  run_result run(const std::string &script) {
    std::ofstream(root() / "t.lua") << script;
    return run_vekhost({"run", "--out", out().string(), (root() / "t.lua").string()});
  }

  /* What a shell command prints, run in out(). */
  std::string sh(const std::string &command) const {
    return shell_output("cd '" + out().string() + "' && " + command);
  }

  void put(const std::string &name, const std::string &bytes) const {
    std::filesystem::path p = out() / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string get(const std::string &name) const { return read_file(out() / name); }

  /* Bytes that deflate does not shrink, the same in every run. */
  static std::string noise(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (char &c : s) {
      x = x * 1103515245u + 12345u;
      c = static_cast<char>(x >> 24);
    }
    return s;
  }

  /* src/: a text, an empty file, noise, a folder with lines, an empty folder. */
  void make_tree() const {
    put("src/a.txt", "hello\n");
    put("src/empty", "");
    put("src/noise.bin", noise(200000));
    std::string lines;
    for (int i = 1; i <= 20000; ++i) lines += std::to_string(i) + "\n";
    put("src/sub/lines.txt", lines);
    std::filesystem::create_directories(out() / "src/sub/none");
  }
  /* The files of the tree, as archive names. */
  static std::vector<std::string> tree_files() {
    return {"a.txt", "empty", "noise.bin", "sub/lines.txt"};
  }

 private:
  temp_folder folder_;
};

}  // namespace vektest

#endif
