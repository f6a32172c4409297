/*
 * Host commands: the one service that runs through a shell.  The command
 * runs as /bin/sh -c runs it, with no input and with its output and error
 * output written to the log line by line; the exit status comes back.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "hostkernel/service.h"
#include "hostkernel/services/statuses.h"
#include "hostkernel/session.h"

extern char **environ;

namespace hk {

namespace {

/* Closes a descriptor on every way out. */
struct descriptor {
  int fd = -1;
  ~descriptor() { reset(); }
  void reset() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

/* Writes what the command prints to the log, a line at a time. */
void copy_output_to_log(int fd) {
  hk::log &log = session::current().log();
  std::string pending;
  char chunk[4096];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(chunk, static_cast<size_t>(n));
    size_t start = 0, nl;
    while ((nl = pending.find('\n', start)) != std::string::npos) {
      log.line(pending.substr(start, nl - start));
      start = nl + 1;
    }
    pending.erase(0, start);
  }
  if (!pending.empty()) log.line(pending);
}

vek::status_t not_started(const std::string &why) {
  session::current().inserts().set_for(status_command_not_started, {why});
  return status_command_not_started;
}

int exit_status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 255;
}

vek::status_t run_command(std::string text, int32_t *exit_status) {
  if (text.find('\0') != std::string::npos) return status_command_bad;

  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return not_started(std::strerror(errno));
  descriptor read_end{pipe_fds[0]}, write_end{pipe_fds[1]};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, write_end.fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, write_end.fd, STDERR_FILENO);

  char sh[] = "/bin/sh", dash_c[] = "-c";
  char *argv[] = {sh, dash_c, text.data(), nullptr};
  pid_t pid = -1;
  session::current().log().end_line();
  int rc = posix_spawn(&pid, sh, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return not_started(std::strerror(rc));

  write_end.reset();
  copy_output_to_log(read_end.fd);

  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) return not_started(std::strerror(errno));
  }
  *exit_status = exit_status_of(wait_status);
  return vek::status_ok;
}

}  // namespace

vek::status_t host_system_command(const char *command, int32_t length, int32_t *exit_status) {
  if (command == nullptr || length < 0 || exit_status == nullptr) return vek::status_bad_request;
  *exit_status = -1;
  try {
    return run_command(std::string(command, static_cast<size_t>(length)), exit_status);
  } catch (...) {
    return vek::status_out_of_memory;
  }
}
HK_SERVICE(host_system_command);

}  // namespace hk
