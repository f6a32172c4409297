/*
 * Helpers of the vekhttp tests: the HTTP test server (tests/http/server.py)
 * on a free loopback port for the life of a test, scripts run by vekhost
 * against it, and curl's reading of the same URLs.
 */
#ifndef VEK_TESTS_MODULES_VEKHTTP_FIXTURE_H
#define VEK_TESTS_MODULES_VEKHTTP_FIXTURE_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/modules/module_fixture.h"

extern char **environ;

namespace vektest {

class http_server {
 public:
  explicit http_server(const std::vector<std::string> &extra = {}) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    std::vector<std::string> text{"python3", std::string(VEK_TEST_SOURCE_DIR) + "/tests/http/server.py",
                                  "--max-requests", "400", "--lifetime", "120"};
    text.insert(text.end(), extra.begin(), extra.end());
    std::vector<char *> argv;
    for (auto &a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    std::string line;
    char c;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(pipe_fds[0]);
    if (line.rfind("port ", 0) == 0) port_ = std::stoi(line.substr(5));
    EXPECT_GT(port_, 0) << "the test server did not start";
  }
  ~http_server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  http_server(const http_server &) = delete;
  http_server &operator=(const http_server &) = delete;

  int port() const { return port_; }
  std::string url(const std::string &path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
};

/* Runs a script by vekhost run with url=base, the run options before the
 * script (--setting NAME=VALUE, say) and the further NAME=VALUE options. */
inline run_result run_http_script(const temp_folder &dir, const std::string &code,
                                  const std::string &base, std::vector<std::string> options = {},
                                  const std::vector<std::string> &run_options = {}) {
  std::string path = dir.write("case.lua", code).string();
  std::vector<std::string> args{"run", "--out", dir.path().string()};
  args.insert(args.end(), run_options.begin(), run_options.end());
  args.push_back(path);
  args.push_back("url=" + base);
  args.insert(args.end(), options.begin(), options.end());
  return run_vekhost(args);
}

/* What curl reads from url with the further arguments. */
inline std::string curl_body(const std::string &url, std::vector<std::string> more = {}) {
  std::vector<std::string> args{"-s", "-o", "-"};
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(url);
  return run_program("/usr/bin/curl", args).out;
}

/* A Lua string literal of any bytes. */
inline std::string lua_literal(const std::string &bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) out += "\\" + std::to_string(c);
  return out + "\"";
}

}  // namespace vektest

#endif
