#include "tests/modules/module_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

extern char **environ;

namespace vektest {

void scratch_folder_test::SetUp() {
  char pattern[] = "/tmp/vek-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  root_ = pattern;
}

void scratch_folder_test::TearDown() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string scratch_folder_test::write(const std::string &name, const std::string &text) {
  std::ofstream(root_ / name, std::ios::binary) << text;
  return (root_ / name).string();
}

hk::session_options module_session_options() {
  hk::session_options o;
  o.module_dir = VEK_TEST_MODULE_DIR;
  return o;
}

namespace {

std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

vek::status_t request_class(hk::session &session, const std::string &module,
                            const std::string &family, const std::string &klass,
                            vek::class_record *existing) {
  vek::class_request r{};
  r.existing = existing;
  r.family_name = family.data();
  r.family_name_length = static_cast<int32_t>(family.size());
  r.class_name = klass.data();
  r.class_name_length = static_cast<int32_t>(klass.size());
  void *cell = &r;
  session.inserts().clear();
  return session.find_module(module)->request_handler()(1, &cell);
}

run_result run_vekhost(const std::vector<std::string> &args) {
  return run_program(VEK_TEST_VEKHOST, args);
}

run_result run_program(const std::string &path, const std::vector<std::string> &args) {
  run_result r;
  char out_path[] = "/tmp/vekhost-out-XXXXXX";
  char err_path[] = "/tmp/vekhost-err-XXXXXX";
  int out_fd = mkstemp(out_path);
  int err_fd = mkstemp(err_path);
  std::vector<std::string> argv_text{path};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (auto &a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(out_fd);
  close(err_fd);
  r.out = slurp(out_path);
  r.err = slurp(err_path);
  unlink(out_path);
  unlink(err_path);
  return r;
}

temp_folder::temp_folder(const std::string &prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder " << pattern;
  path_ = pattern;
}

temp_folder::~temp_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path temp_folder::write(const std::string &name, const std::string &text) const {
  std::filesystem::path file = path_ / name;
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

}  // namespace vektest
