#include "hostkernel/interface_traps.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace hk {

namespace {

constexpr const char *object_names[] = {
    "journal", "journal context", "transcoder", "national-language service", "system service",
    "encoding service", "host extension", "XML parser instance", "named event",
    "HTTP client instance", "URI object",
};

template <trapped_object Object, size_t Slot>
[[noreturn]] void trap() {
  std::fprintf(stderr, "vekhost: %s slot %zu is not provided\n",
               object_names[static_cast<size_t>(Object)], Slot);
  std::fflush(nullptr);
  std::_Exit(70);
}

using trap_fn = void (*)();

template <trapped_object Object, size_t... Slots>
constexpr std::array<trap_fn, sizeof...(Slots)> make_traps(std::index_sequence<Slots...>) {
  return {&trap<Object, Slots>...};
}

template <trapped_object Object>
constexpr auto traps_of = make_traps<Object>(std::make_index_sequence<interface_trap_slots>{});

constexpr std::array<const std::array<trap_fn, interface_trap_slots> *, 11> all_traps = {
    &traps_of<trapped_object::journal>,      &traps_of<trapped_object::journal_context>,
    &traps_of<trapped_object::transcoder>,   &traps_of<trapped_object::nls_services>,
    &traps_of<trapped_object::system_services>, &traps_of<trapped_object::encoding_services>,
    &traps_of<trapped_object::extension>,    &traps_of<trapped_object::xml_instance>,
    &traps_of<trapped_object::named_event>, &traps_of<trapped_object::http_instance>,
    &traps_of<trapped_object::uri_object>,
};

}  // namespace

void *interface_slot_trap(trapped_object object, size_t slot) {
  if (slot >= interface_trap_slots) return nullptr;
  return reinterpret_cast<void *>((*all_traps[static_cast<size_t>(object)])[slot]);
}

void fill_with_traps(void **slots, size_t count, trapped_object object) {
  for (size_t i = 0; i < count; ++i) slots[i] = interface_slot_trap(object, i);
}

}  // namespace hk
