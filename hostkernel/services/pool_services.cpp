/*
 * Pool services.  A pool made here belongs to its environment (the
 * session's default for a null or unknown handle) and lives until it is
 * destroyed or the session ends; the initial size, increment and flags of
 * the request are not needed by the stand-in's pools.
 */
#include "hostkernel/service.h"
#include "hostkernel/session.h"

namespace hk {

vek::status_t host_pool_create(void **pool_out, int64_t initial_size, int64_t increment,
                               uint32_t flags, void *env) {
  if (pool_out == nullptr) return vek::status_bad_request;
  session &s = session::current();
  environment &owner = s.environment_of(env);
  *pool_out = s.make_pool(&owner, owner.name + " pool");
  return vek::status_ok;
}
HK_SERVICE(host_pool_create);

/* Flags 0x2 zero the grown part.  The block's own size counts, whatever
 * old_size says; a size that does not fit is refused with null and the
 * block stays as it was. */
void *host_pool_realloc(void *pool_handle, void *block, int64_t old_size, int64_t new_size,
                        uint32_t flags) {
  session &s = session::current();
  auto p = static_cast<pool *>(pool_handle);
  if (p == nullptr || !s.owns_pool(p)) return nullptr;
  if (block != nullptr && p->block_size(block) < 0) return nullptr;
  return p->reallocate(block, new_size, flags);
}
HK_SERVICE(host_pool_realloc);

/* Destroys a pool made by host_pool_create with everything in it; the
 * session's own pool is not destroyed. */
vek::status_t host_pool_destroy(void *pool_handle) {
  session &s = session::current();
  auto p = static_cast<pool *>(pool_handle);
  if (p == nullptr || !s.owns_pool(p) || p == &s.default_pool()) return vek::status_bad_request;
  s.destroy_pool(p);
  return vek::status_ok;
}
HK_SERVICE(host_pool_destroy);

}  // namespace hk
