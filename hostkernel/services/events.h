/*
 * The stand-in's named events (host handle slot 2) as the host's own
 * extensions drive them: an event watches file descriptors, each with the
 * poll bits it waits for, and may carry a deadline; a wait on a block bound
 * to it (host_wait_object) polls those descriptors until one is ready or
 * the deadline passes.  An event can also be signalled directly.
 */
#ifndef VEK_HOSTKERNEL_SERVICES_EVENTS_H
#define VEK_HOSTKERNEL_SERVICES_EVENTS_H

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/wait.h"

namespace hk {

struct named_event {
  void *slots[vek::event_slot_count];   /* must stay first */
  std::string name;
  vek::event_binding *binding = nullptr;
  std::vector<pollfd> watched;          /* revents: as the last wait left them */
  std::optional<std::chrono::steady_clock::time_point> deadline;
  uint32_t state = 0;                   /* vek::event_state_* bits */
  bool released = false;
  /* An event made without a binding (a task waits on it): signalled once,
   * with the status it was signalled with. */
  bool signalled = false;
  vek::status_t signal_status = 0;
  /* Set by an owner that decides how a wait on the event ends (a launched
   * program): called when a wait finds the event ready, it gives the status
   * the bound block completes with. */
  std::function<vek::status_t()> settle;
};

/* The event behind an object of handle_create_event, or null (released
 * events included, so that a late use is found). */
named_event *find_event(void *event);

/* Events created and not released in this session. */
size_t live_events();

/* Host handle slot 2 (vek::handle_create_event_fn). */
void *handle_create_event(void *handle, const vek::event_parameters *parameters, int64_t zero,
                          const char *name);

/* Completes the block bound to the event with status (0: ready). */
void event_signal(named_event &event, vek::status_t status);

}  // namespace hk

#endif
