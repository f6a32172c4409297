/*
 * The stand-in's service tables and their flag bytes, laid out for the host
 * vector: tables[T] is an array of function pointers indexed by slot.
 */
#ifndef VEK_HOSTKERNEL_SERVICE_TABLES_H
#define VEK_HOSTKERNEL_SERVICE_TABLES_H

#include <cstdint>
#include <string>
#include <vector>

namespace hk {

struct service_info {
  int table;
  int slot;
  const char *name;
};

class service_tables {
 public:
  static constexpr int table_count = 375;

  service_tables();

  void **tables() { return table_pointers_.data(); }
  uint8_t *flags() { return flags_.data(); }

  /* Replaces one slot (tests put probes there); returns the old entry. */
  void *set(int table, int slot, void *function);

  /* Every service of the system, in list order. */
  static const std::vector<service_info> &all();
  /* The service of (table, slot), or null. */
  static const service_info *lookup(int table, int slot);

 private:
  std::vector<std::vector<void *>> slots_;
  std::vector<void *> table_pointers_;
  std::vector<uint8_t> flags_;
};

/* The message of a call to a service that is not provided. */
std::string missing_service_message(uint32_t table_and_slot);

}  // namespace hk

#endif
