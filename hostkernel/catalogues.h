/*
 * The texts of the stand-in's catalogues and of the statuses it knows.  Each
 * area adds its texts to catalogues.cpp.
 */
#ifndef VEK_HOSTKERNEL_CATALOGUES_H
#define VEK_HOSTKERNEL_CATALOGUES_H

#include <cstdint>
#include <span>

namespace hk {

struct catalogue_entry {
  int catalogue;
  int number;
  const char *text;
};

struct status_entry {
  uint32_t condition;       /* status & 0x803FFFFF */
  const char *text;
};

std::span<const catalogue_entry> catalogue_entries();
std::span<const status_entry> status_entries();

}  // namespace hk

#endif
