/*
 * Named events and the host wait: the records a module hands to
 * host_wait_init, host_event_bind, host_wait_object and host_wait_reset,
 * the parameters of handle_create_event (host handle slot 2), and the slots
 * of a named event object.
 *
 * A wait block is initialised, then bound to a binding; an event created
 * with parameters naming that binding completes the block when it is
 * signalled.  A module reads only the status (offset 8) and the completion
 * word (offset 12) of a block; the other words are the host's.
 */
#ifndef VEK_HOST_WAIT_H
#define VEK_HOST_WAIT_H

#include <cstddef>
#include <cstdint>

#include "host/status.h"

namespace vek {

struct event_binding;

/* Initialisation record of host_wait_init: 16 zero bytes. */
struct wait_init_record {
  uint64_t reserved[2];
};
static_assert(sizeof(wait_init_record) == 16);

struct wait_block {
  event_binding *binding;   /* the binding it was bound to, or null */
  uint32_t status;          /* the completion's status */
  uint32_t completed;       /* non-zero once the block was completed */
  uint64_t set_up;          /* wait_block_set_up after host_wait_init */
  uint64_t reserved;
};
static_assert(sizeof(wait_block) == 32);
static_assert(offsetof(wait_block, status) == 8);
static_assert(offsetof(wait_block, completed) == 12);

constexpr uint64_t wait_block_set_up = 0x6B636F6C42746957ull;

struct event_binding {
  wait_block *block;        /* set by host_event_bind */
  void *event;              /* the event created over the binding */
  uint64_t reserved;
};
static_assert(sizeof(event_binding) == 24);

/* Parameters of handle_create_event: the second word names the binding. */
struct event_parameters {
  uint64_t reserved0;
  event_binding *binding;
  uint64_t reserved[2];
};
static_assert(sizeof(event_parameters) == 32);
static_assert(offsetof(event_parameters, binding) == 8);

/* Host handle slot 2. */
using handle_create_event_fn = void *(*)(void *handle, const event_parameters *parameters,
                                         int64_t zero, const char *name);

/* Slots of a named event (a host interface object; slot 2 releases). */
enum event_slot : size_t {
  event_release = 2,
  event_state = 6,
  event_slot_count = 8,
};

/* Slot 6: stores the event's state in *state; true when it did. */
using event_state_fn = uint8_t (*)(void *event, uint32_t *state);

/* Bits of an event's state, as the last wait on it left them: readable or
 * writable (an error on a watched descriptor counts as both), or failed
 * (a watched descriptor is not open). */
constexpr uint32_t event_state_readable = 0x1;
constexpr uint32_t event_state_writable = 0x2;
constexpr uint32_t event_state_failed = 0x80000000u;

/* The third argument of host_wait_object: return when any block completes. */
constexpr int32_t wait_any = 1;

/* Conditions of the wait services. */
constexpr status_t status_wait_deadline_passed = status_code(0x80003013u);
constexpr status_t status_wait_nothing_to_wait_for = status_code(0x80003017u);
constexpr status_t status_wait_not_set_up = status_code(0x80003018u);
/* A completion status that the event wait does not count as a failure. */
constexpr uint32_t condition_wait_benign = 0x80000805u;

}  // namespace vek

#endif
