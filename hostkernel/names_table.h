/*
 * The table behind the id/name registry.  Areas add their ids to
 * names_table.cpp; every name is lower case and unique.
 */
#ifndef VEK_HOSTKERNEL_NAMES_TABLE_H
#define VEK_HOSTKERNEL_NAMES_TABLE_H

#include <cstdint>
#include <span>

namespace hk {

struct id_name_pair {
  uint32_t id;
  const char *name;
};

std::span<const id_name_pair> id_name_table();

}  // namespace hk

#endif
