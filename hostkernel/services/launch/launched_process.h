/*
 * A program started with posix_spawn from an argument vector and an
 * environment of its own (no shell, no inherited variables), standard input
 * /dev/null, standard output and error into one pipe, in a working folder.
 * A watcher thread collects the output (at most a limit; the rest is read
 * and dropped, so the program never blocks on a full pipe), reaps the
 * program and stops it at its time limit: SIGTERM, then SIGKILL after a
 * grace period.  When the program has been reaped, the descriptor
 * ended_fd() becomes readable.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_LAUNCH_LAUNCHED_PROCESS_H
#define VEK_HOSTKERNEL_SERVICES_LAUNCH_LAUNCHED_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace hk {

struct launch_request {
  std::string program;                 /* an absolute path */
  std::vector<std::string> arguments;  /* after the program */
  std::vector<std::string> environment;/* NAME=VALUE entries */
  std::string working_folder;
  std::chrono::milliseconds time_limit{60000};
  std::chrono::milliseconds grace{2000};  /* between SIGTERM and SIGKILL */
  size_t output_limit = 64 * 1024;
};

/* How the program ended. */
struct launch_outcome {
  enum class how { exited, signalled, time_limit } ended = how::exited;
  int code = 0;              /* exit status, or the signal */
  std::string output;        /* its first output_limit bytes */
  bool output_cut = false;   /* it wrote more than that */
};

class launched_process {
 public:
  /* Starts the program; null and *error (strerror text) when it cannot be
   * started (a missing program included). */
  static std::unique_ptr<launched_process> start(const launch_request &request,
                                                 std::string *error);
  /* Stops a program still running (SIGTERM, then SIGKILL) and reaps it. */
  ~launched_process();
  launched_process(const launched_process &) = delete;
  launched_process &operator=(const launched_process &) = delete;

  /* Readable once the program has been reaped. */
  int ended_fd() const { return ended_fd_; }
  bool ended() const;
  /* How it ended; valid once ended() is true. */
  const launch_outcome &outcome() const { return outcome_; }
  pid_t pid() const { return pid_; }

 private:
  launched_process() = default;
  void watch();

  pid_t pid_ = -1;
  int pid_fd_ = -1;
  int output_fd_ = -1;
  int ended_fd_ = -1;   /* eventfd: the watcher writes it when done */
  int stop_fd_ = -1;    /* eventfd: the owner asks the watcher to stop the program */
  std::chrono::steady_clock::time_point deadline_;
  std::chrono::milliseconds grace_{};
  size_t output_limit_ = 0;
  launch_outcome outcome_;
  std::thread watcher_;
};

}  // namespace hk

#endif
