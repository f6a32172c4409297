/*
 * Environment handles: the host's handle for the pools, messages and
 * services of the running session.  Word 5 is the environment's pool; the
 * rest is the stand-in's own.
 */
#ifndef VEK_HOSTKERNEL_ENVIRONMENT_H
#define VEK_HOSTKERNEL_ENVIRONMENT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace hk {

struct pool;
class session;

struct environment_interface {
  void *words[5];
  pool *node_pool;          /* word 5 */
};
static_assert(offsetof(environment_interface, node_pool) == 5 * 8);

/* Where an environment's put and format output goes.  Put mode 0 writes to
 * the log, -1 is an open run of text pieces in the log, -3 collects the
 * output in the print buffer, whose first byte is a carriage-control byte
 * (a blank) ahead of the text. */
struct print_environment {
  static constexpr int32_t mode_log = 0;
  static constexpr int32_t mode_text_run = -1;
  static constexpr int32_t mode_print_buffer = -3;

  int32_t put_mode = mode_log;
  std::string buffer = " ";
};

struct environment : environment_interface {
  session *owner = nullptr;
  std::string name;
  print_environment print;

  environment(session *s, pool *p, std::string n) : owner(s), name(std::move(n)) {
    for (auto &w : words) w = nullptr;
    node_pool = p;
  }
};

}  // namespace hk

#endif
