#include "hostkernel/service_tables.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>

#include "hostkernel/service.h"

extern "C" void hk_service_trap();  /* service_trap.S: reads r10 */

namespace hk {

namespace {

std::map<std::string_view, void *> &registry() {
  static std::map<std::string_view, void *> services;
  return services;
}

}  // namespace

bool register_service(const char *name, void *function) {
  registry()[name] = function;
  return true;
}

void *find_service(const char *name) {
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}

const std::vector<service_info> &service_tables::all() {
  static const std::vector<service_info> list = {
#define VEK_SERVICE(table, slot, name) {table, slot, #name},
#include "host/services.def"
#undef VEK_SERVICE
  };
  return list;
}

const service_info *service_tables::lookup(int table, int slot) {
  for (const service_info &s : all())
    if (s.table == table && s.slot == slot) return &s;
  return nullptr;
}

service_tables::service_tables()
    : slots_(table_count), table_pointers_(table_count), flags_(table_count, 0) {
  for (const service_info &s : all())
    if (slots_[s.table].size() <= static_cast<size_t>(s.slot)) slots_[s.table].resize(s.slot + 1);
  auto trap = reinterpret_cast<void *>(&hk_service_trap);
  for (auto &table : slots_)
    for (auto &slot : table) slot = trap;
  for (const service_info &s : all())
    if (void *fn = find_service(s.name)) slots_[s.table][s.slot] = fn;
  for (int t = 0; t < table_count; ++t)
    table_pointers_[t] = slots_[t].empty() ? nullptr : slots_[t].data();
}

void *service_tables::set(int table, int slot, void *function) {
  if (table < 0 || table >= table_count) return nullptr;
  auto &t = slots_[table];
  if (t.size() <= static_cast<size_t>(slot)) {
    t.resize(slot + 1, reinterpret_cast<void *>(&hk_service_trap));
    table_pointers_[table] = t.data();
  }
  void *old = t[slot];
  t[slot] = function;
  return old;
}

std::string missing_service_message(uint32_t table_and_slot) {
  int table = static_cast<int>(table_and_slot >> 16);
  int slot = static_cast<int>(table_and_slot & 0xFFFF);
  const service_info *s = service_tables::lookup(table, slot);
  char text[160];
  std::snprintf(text, sizeof text, "service %d/%d %s is not provided", table, slot,
                s ? s->name : "(unknown)");
  return text;
}

}  // namespace hk

/* Called by the trap with the stub's r10: says which service and stops. */
extern "C" [[noreturn]] void hk_service_missing(uint32_t table_and_slot) {
  std::string message = hk::missing_service_message(table_and_slot);
  std::fprintf(stderr, "vekhost: %s\n", message.c_str());
  std::fflush(nullptr);
  std::_Exit(70);
}
