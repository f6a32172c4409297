/*
 * Keeps a session's pool names and destroy registrations in one hook_table and takes a dying pool
 * through both. The pool's names go first, then the matching callbacks run, then their
 * registrations are erased, and last the session destroys the pool, so a callback still gets a
 * live pool that can't be found by name.
 */
#include "hostkernel/pool_hooks.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostkernel/callbacks.h"
#include "hostkernel/output_contexts.h"
#include "hostkernel/session.h"
#include "hostkernel/session_tables.h"

namespace hk {

namespace {

struct hook_table {
  std::map<std::string, pool *, std::less<>> named;
  // A list, because an entry's address is what callers hold, and a push_back from a running
  // callback must move neither that entry nor the loop's iterator.
  std::list<pool_destroy_registration> registrations;
};

const char table_key = 0;

hook_table &table(session &s) { return session_table<hook_table>(s, &table_key); }

using destroy_routine = void (*)(void *pool, void *registration, void *environment);

}  // namespace

pool *find_named_pool(session &s, std::string_view name) {
  hook_table &t = table(s);
  auto it = t.named.find(name);
  return it == t.named.end() ? nullptr : it->second;
}

void name_pool(session &s, std::string_view name, pool *p) {
  table(s).named[std::string(name)] = p;
}

const pool_destroy_registration *find_destroy_registration(session &s, const void *registration) {
  for (const pool_destroy_registration &r : table(s).registrations)
    if (&r == registration) return &r;
  return nullptr;
}

void destroy_pool_with_callbacks(session &s, pool *p) {
  hook_table &t = table(s);
  for (auto it = t.named.begin(); it != t.named.end();)
    it = it->second == p ? t.named.erase(it) : std::next(it);
  /* A callback may register more; those of this pool are called too. */
  for (auto it = t.registrations.begin(); it != t.registrations.end(); ++it) {
    if (it->target != p) continue;
    // A handle find_callback does not know is skipped; its registration is erased all the same.
    if (const callback *cb = find_callback(it->callback))
      reinterpret_cast<destroy_routine>(cb->routine)(p, &*it, cb->environment);
  }
  t.registrations.remove_if([p](const pool_destroy_registration &r) { return r.target == p; });
  s.destroy_pool(p);
}

pool_destroy_registration *add_destroy_callback(session &s, pool *p, void *callback) {
  hook_table &t = table(s);
  t.registrations.push_back({p, callback, current_output_context(s)});
  return &t.registrations.back();
}

}  // namespace hk
