#include "hostkernel/services/launch/launched_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace hk {

namespace {

void close_fd(int &fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

/* NULL-terminated pointers into texts that outlive them. */
std::vector<char *> pointers(std::vector<std::string> &texts) {
  std::vector<char *> p;
  p.reserve(texts.size() + 1);
  for (std::string &t : texts) p.push_back(t.data());
  p.push_back(nullptr);
  return p;
}

struct spawn_actions {
  posix_spawn_file_actions_t actions;
  spawn_actions() { posix_spawn_file_actions_init(&actions); }
  ~spawn_actions() { posix_spawn_file_actions_destroy(&actions); }
};

/* Through the system calls: this C library's header declares its wrappers
 * without C linkage. */
int open_pidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
void send_signal(int pid_fd, int signal) { ::syscall(SYS_pidfd_send_signal, pid_fd, signal, nullptr, 0); }

void signal_eventfd(int fd) {
  uint64_t one = 1;
  while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::unique_ptr<launched_process> launched_process::start(const launch_request &request,
                                                           std::string *error) {
  std::unique_ptr<launched_process> p(new launched_process());
  auto fail = [&](int code) {
    *error = std::strerror(code);
    return nullptr;
  };

  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return fail(errno);
  p->output_fd_ = pipe_fds[0];
  int write_end = pipe_fds[1];
  p->ended_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  p->stop_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (p->ended_fd_ < 0 || p->stop_fd_ < 0) {
    int code = errno;
    ::close(write_end);
    return fail(code);
  }

  spawn_actions sa;
  posix_spawn_file_actions_addopen(&sa.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&sa.actions, write_end, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&sa.actions, write_end, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&sa.actions, STDERR_FILENO + 1);
  if (!request.working_folder.empty())
    posix_spawn_file_actions_addchdir_np(&sa.actions, request.working_folder.c_str());

  /* The child starts with default signal dispositions and no blocked
   * signals, whatever the host has set. */
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv_texts;
  argv_texts.reserve(request.arguments.size() + 1);
  argv_texts.push_back(request.program);
  argv_texts.insert(argv_texts.end(), request.arguments.begin(), request.arguments.end());
  std::vector<std::string> env_texts = request.environment;
  std::vector<char *> argv = pointers(argv_texts);
  std::vector<char *> envp = pointers(env_texts);

  int rc = posix_spawn(&p->pid_, request.program.c_str(), &sa.actions, &attr, argv.data(),
                       envp.data());
  posix_spawnattr_destroy(&attr);
  ::close(write_end);
  if (rc != 0) {
    p->pid_ = -1;
    return fail(rc);
  }

  p->pid_fd_ = open_pidfd(p->pid_);
  if (p->pid_fd_ < 0) {
    int code = errno;
    ::kill(p->pid_, SIGKILL);
    while (waitpid(p->pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    p->pid_ = -1;
    return fail(code);
  }
  p->deadline_ = std::chrono::steady_clock::now() + request.time_limit;
  p->grace_ = request.grace;
  p->output_limit_ = request.output_limit;
  try {
    p->watcher_ = std::thread(&launched_process::watch, p.get());
  } catch (...) {
    ::kill(p->pid_, SIGKILL);
    siginfo_t info{};
    waitid(P_PIDFD, static_cast<id_t>(p->pid_fd_), &info, WEXITED);
    p->pid_ = -1;
    return fail(EAGAIN);
  }
  return p;
}

/* The watcher: the only code that reads the pipe or reaps the program
 * until it signals ended_fd_. */
void launched_process::watch() {
  using clock = std::chrono::steady_clock;
  bool stopping = false;
  bool output_open = true;
  clock::time_point kill_at{};
  char chunk[8192];

  auto take_output = [&]() {
    for (;;) {
      ssize_t n = ::read(output_fd_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) output_open = false;
        return;
      }
      size_t room = output_limit_ - std::min(output_limit_, outcome_.output.size());
      size_t keep = std::min(room, static_cast<size_t>(n));
      outcome_.output.append(chunk, keep);
      if (keep < static_cast<size_t>(n)) outcome_.output_cut = true;
      return;
    }
  };

  for (;;) {
    clock::time_point now = clock::now();
    if (!stopping && now >= deadline_) {
      stopping = true;
      outcome_.ended = launch_outcome::how::time_limit;
      send_signal(pid_fd_, SIGTERM);
      kill_at = now + grace_;
    }
    if (stopping && kill_at != clock::time_point{} && now >= kill_at) {
      send_signal(pid_fd_, SIGKILL);
      kill_at = clock::time_point{};
    }
    clock::time_point next = stopping ? kill_at : deadline_;
    int timeout = -1;
    if (next != clock::time_point{}) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
      timeout = left < 0 ? 0 : (left > 1000000 ? 1000000 : static_cast<int>(left));
    }
    pollfd fds[3] = {{pid_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}, {output_fd_, POLLIN, 0}};
    int n = ::poll(fds, output_open ? 3 : 2, timeout);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;   /* cannot watch: fall through to a forced end */
    }
    if (output_open && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) take_output();
    if (fds[1].revents & POLLIN) {
      uint64_t v;
      (void)::read(stop_fd_, &v, sizeof v);
      if (!stopping) {
        stopping = true;
        outcome_.ended = launch_outcome::how::time_limit;
        send_signal(pid_fd_, SIGTERM);
        kill_at = clock::now() + grace_;
      }
    }
    if (fds[0].revents & POLLIN) break;
  }

  siginfo_t info{};
  while (waitid(P_PIDFD, static_cast<id_t>(pid_fd_), &info, WEXITED) < 0) {
    if (errno == EINTR) continue;
    /* Not waitable (should not happen): make sure it is gone. */
    send_signal(pid_fd_, SIGKILL);
    if (waitid(P_PIDFD, static_cast<id_t>(pid_fd_), &info, WEXITED) == 0 || errno != EINTR) break;
  }
  /* What the program wrote before it ended; a descendant that keeps the
   * pipe open is not waited for. */
  int flags = fcntl(output_fd_, F_GETFL);
  if (flags >= 0) fcntl(output_fd_, F_SETFL, flags | O_NONBLOCK);
  for (int chunks = 0; output_open && chunks < 1024; ++chunks) {
    size_t before = outcome_.output.size();
    bool cut = outcome_.output_cut;
    take_output();
    if (outcome_.output.size() == before && cut == outcome_.output_cut) break;
  }

  if (outcome_.ended != launch_outcome::how::time_limit) {
    if (info.si_code == CLD_EXITED) {
      outcome_.ended = launch_outcome::how::exited;
      outcome_.code = info.si_status;
    } else {
      outcome_.ended = launch_outcome::how::signalled;
      outcome_.code = info.si_status;
    }
  }
  signal_eventfd(ended_fd_);
}

bool launched_process::ended() const {
  pollfd p{ended_fd_, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

launched_process::~launched_process() {
  if (watcher_.joinable()) {
    signal_eventfd(stop_fd_);
    watcher_.join();
  }
  close_fd(pid_fd_);
  close_fd(output_fd_);
  close_fd(ended_fd_);
  close_fd(stop_fd_);
}

}  // namespace hk
