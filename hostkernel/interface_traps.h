/*
 * Slots of the stand-in's host interface objects that it does not provide:
 * each points at a trap of its own that names the object and the slot and
 * stops, so a call of a missing operation is never a silent crash.
 */
#ifndef VEK_HOSTKERNEL_INTERFACE_TRAPS_H
#define VEK_HOSTKERNEL_INTERFACE_TRAPS_H

#include <cstddef>

namespace hk {

enum class trapped_object {
  journal, journal_context, transcoder, nls_services, system_services, encoding_services,
  extension, xml_instance, named_event, http_instance, uri_object
};

/* Slots below this have traps. */
constexpr size_t interface_trap_slots = 96;

void *interface_slot_trap(trapped_object object, size_t slot);

/* Fills slots [0, count) of an interface object with the object's traps. */
void fill_with_traps(void **slots, size_t count, trapped_object object);

}  // namespace hk

#endif
