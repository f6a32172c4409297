/*
 * Pool services.  A pool made here belongs to its environment (the
 * session's default for a null or unknown handle) and lives until it is
 * destroyed or the session ends; the initial size, increment and flags of
 * the request are not needed by the stand-in's pools.
 */
#include "hostkernel/pool_hooks.h"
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
  destroy_pool_with_callbacks(s, p);
  return vek::status_ok;
}
HK_SERVICE(host_pool_destroy);

/* Named pools: one per name in a session, made for env on first use (the
 * session argument is the session services act on). */
vek::status_t host_named_pool(void *, void *env, const char *name, int32_t length, int32_t,
                              int32_t, int32_t, void **pool_out) {
  if (pool_out == nullptr || name == nullptr || length <= 0) return vek::status_bad_request;
  session &s = session::current();
  std::string_view key(name, static_cast<size_t>(length));
  pool *p = find_named_pool(s, key);
  if (p == nullptr) {
    p = s.make_pool(&s.environment_of(env), std::string(key));
    name_pool(s, key, p);
  }
  *pool_out = p;
  return vek::status_ok;
}
HK_SERVICE(host_named_pool);

/* Registers a callback handle to be called before the pool's memory goes. */
vek::status_t host_pool_on_destroy(void *pool_handle, void **registration_out, int32_t,
                                   void *callback) {
  session &s = session::current();
  auto p = static_cast<pool *>(pool_handle);
  if (p == nullptr || !s.owns_pool(p) || callback == nullptr) return vek::status_bad_request;
  pool_destroy_registration *r = add_destroy_callback(s, p, callback);
  if (registration_out) *registration_out = r;
  return vek::status_ok;
}
HK_SERVICE(host_pool_on_destroy);

}  // namespace hk
