/*
 * The HTTP test server (tests/http/server.py) as a child process of a test:
 * started on a free loopback port, stopped with the object.
 */
#ifndef VEK_TESTS_SUPPORT_HTTP_SERVER_PROCESS_H
#define VEK_TESTS_SUPPORT_HTTP_SERVER_PROCESS_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vektest {

/* Runs a program (no shell) with standard error to /dev/null: its standard
 * output, and its exit status in *status (-1 when it did not exit). */
inline std::string program_output(std::vector<std::string> args, int *status = nullptr) {
  int out[2];
  if (::pipe(out) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    if (std::freopen("/dev/null", "w", stderr) == nullptr) ::_exit(126);
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(out[0]);
  int how = 0;
  ::waitpid(pid, &how, 0);
  if (status != nullptr) *status = WIFEXITED(how) ? WEXITSTATUS(how) : -1;
  return text;
}

/* A loopback port held by a socket that does not listen, so that a
 * connection to it is refused; close the socket when done. */
class refusing_port {
 public:
  refusing_port() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~refusing_port() {
    if (fd_ >= 0) ::close(fd_);
  }
  refusing_port(const refusing_port &) = delete;
  refusing_port &operator=(const refusing_port &) = delete;
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

class http_server_process {
 public:
  /* more: further arguments of the server (--https CERT KEY, say). */
  explicit http_server_process(std::vector<std::string> more = {}) {
    int out[2];
    if (::pipe(out) != 0) return;
    std::string script = std::string(VEK_TEST_SOURCE_DIR) + "/tests/http/server.py";
    std::vector<std::string> args = {"python3", script, "--max-requests", "200", "--lifetime",
                                     "120"};
    args.insert(args.end(), more.begin(), more.end());
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char *> argv;
      for (std::string &a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execvp("python3", argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    FILE *f = ::fdopen(out[0], "r");
    if (f == nullptr || std::fscanf(f, "port %d", &port_) != 1) port_ = 0;
    if (f != nullptr) std::fclose(f);
  }
  ~http_server_process() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  http_server_process(const http_server_process &) = delete;
  http_server_process &operator=(const http_server_process &) = delete;

  std::string url(const std::string &path, const char *scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + path;
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace vektest

#endif
