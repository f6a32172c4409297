/*
 * Environment handles: the host's handle for the pools, messages and
 * services of the running session.  Word 5 is the environment's pool; the
 * rest is the stand-in's own.
 */
#ifndef VEK_HOSTKERNEL_ENVIRONMENT_H
#define VEK_HOSTKERNEL_ENVIRONMENT_H

#include <cstddef>
#include <string>

namespace hk {

struct pool;
class session;

struct environment_interface {
  void *words[5];
  pool *node_pool;          /* word 5 */
};
static_assert(offsetof(environment_interface, node_pool) == 5 * 8);

struct environment : environment_interface {
  session *owner = nullptr;
  std::string name;

  environment(session *s, pool *p, std::string n) : owner(s), name(std::move(n)) {
    for (auto &w : words) w = nullptr;
    node_pool = p;
  }
};

}  // namespace hk

#endif
