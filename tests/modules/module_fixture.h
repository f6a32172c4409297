/*
 * Shared fixtures of the module tests: a stand-in session over the built
 * modules, and running vekhost as a user does.
 */
#ifndef VEK_TESTS_MODULES_MODULE_FIXTURE_H
#define VEK_TESTS_MODULES_MODULE_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/object.h"
#include "hostkernel/loader.h"
#include "hostkernel/session.h"

namespace vektest {

/* A test with a folder of its own under /tmp, removed at its end. */
class scratch_folder_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  /* Writes text to the file name in the folder and gives its path. */
  std::string write(const std::string &name, const std::string &text);
  std::filesystem::path root_;
};

/* A session whose modules come from the build's module folder. */
hk::session_options module_session_options();

/* Asks a loaded module for a class as the host does (action 1), naming
 * the class record when it exists already; the message inserts are cleared
 * first. */
vek::status_t request_class(hk::session &session, const std::string &module,
                            const std::string &family, const std::string &klass,
                            vek::class_record *existing);

/* The result of running vekhost. */
struct run_result {
  int exit_status = -1;
  std::string out;
  std::string err;
};

/* Runs the program at path with args (no shell, no input), capturing both
 * streams. */
run_result run_program(const std::string &path, const std::vector<std::string> &args);

/* Runs the built vekhost with args (no shell), capturing both streams. */
run_result run_vekhost(const std::vector<std::string> &args);

/* A new folder under /tmp, removed with all it holds when this ends. */
class temp_folder {
 public:
  explicit temp_folder(const std::string &prefix);
  ~temp_folder();
  temp_folder(const temp_folder &) = delete;
  temp_folder &operator=(const temp_folder &) = delete;

  const std::filesystem::path &path() const { return path_; }
  /* Writes text to the file name in the folder; returns its path. */
  std::filesystem::path write(const std::string &name, const std::string &text) const;

 private:
  std::filesystem::path path_;
};

}  // namespace vektest

#endif
