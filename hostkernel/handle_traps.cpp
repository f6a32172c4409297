#include "hostkernel/handle_traps.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host/host_vector.h"

namespace hk {

namespace {

template <size_t Slot>
[[noreturn]] void trap() {
  std::fprintf(stderr, "vekhost: host handle slot %zu is not provided\n", Slot);
  std::fflush(nullptr);
  std::_Exit(70);
}

template <size_t... Slots>
constexpr std::array<void (*)(), sizeof...(Slots)> make_traps(std::index_sequence<Slots...>) {
  return {&trap<Slots>...};
}

constexpr auto traps = make_traps(std::make_index_sequence<vek::host_handle_slot_count>{});

}  // namespace

void *handle_slot_trap(size_t slot) {
  return slot < traps.size() ? reinterpret_cast<void *>(traps[slot]) : nullptr;
}

}  // namespace hk
