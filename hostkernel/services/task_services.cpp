/*
 * The session's task (host handle slot 11) and its wait for named events
 * (slot 14 of the task): the events' descriptors are polled until each
 * event is signalled; when an event is ready, its owner's settle function
 * (a launched program's) gives the status it is signalled with.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <optional>
#include <vector>

#include "host/graph_task.h"
#include "host/host_vector.h"
#include "hostkernel/service.h"
#include "hostkernel/services/area_state.h"
#include "hostkernel/services/events.h"
#include "hostkernel/services/task_services.h"

namespace hk {

namespace {

using clock = std::chrono::steady_clock;

struct session_task {
  void *slots[vek::task_slot_count];
};

named_event *live(void *object) {
  named_event *e = find_event(object);
  return e == nullptr || e->released ? nullptr : e;
}

/* Ready: the owner's settle function gives the status; a deadline that
 * passed without one fails the wait on the event. */
void settle(named_event &event, bool deadline_passed) {
  if (deadline_passed)
    event_signal(event, vek::status_wait_deadline_passed);
  else
    event_signal(event, event.settle ? event.settle() : vek::status_ok);
}

vek::status_t task_wait(void *, int32_t count, void *const *events, int64_t, uint8_t any,
                        int64_t timeout_ms) {
  if (count < 1 || events == nullptr) return vek::status_bad_request;
  std::optional<clock::time_point> limit;
  if (timeout_ms >= 0) limit = clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    bool all_done = true;
    for (int32_t i = 0; i < count; ++i) {
      named_event *e = live(events[i]);
      if (e == nullptr) return vek::status_bad_request;
      if (e->signalled) {
        if (vek::status_failed(e->signal_status) || any) return e->signal_status;
      } else {
        all_done = false;
      }
    }
    if (all_done) return vek::status_ok;

    std::vector<pollfd> fds;
    std::vector<named_event *> owners;
    std::optional<clock::time_point> deadline = limit;
    for (int32_t i = 0; i < count; ++i) {
      named_event *e = live(events[i]);
      if (e->signalled) continue;
      for (const pollfd &p : e->watched) {
        fds.push_back({p.fd, p.events, 0});
        owners.push_back(e);
      }
      if (e->deadline && (!deadline || *e->deadline < *deadline)) deadline = e->deadline;
    }
    if (fds.empty() && !deadline) return vek::status_wait_nothing_to_wait_for;
    int timeout = -1;
    clock::time_point now = clock::now();
    if (deadline) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
      timeout = left < 0 ? 0 : left > 1000000 ? 1000000 : static_cast<int>(left);
    }
    int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) return vek::status_bad_request;
    if (ready > 0) {
      for (size_t k = 0; k < fds.size(); ++k) {
        if (fds[k].revents == 0) continue;
        for (pollfd &p : owners[k]->watched)
          if (p.fd == fds[k].fd) p.revents = fds[k].revents;
        if (!owners[k]->signalled) settle(*owners[k], false);
      }
      continue;
    }
    now = clock::now();
    for (int32_t i = 0; i < count; ++i) {
      named_event *e = live(events[i]);
      if (!e->signalled && e->deadline && *e->deadline <= now) settle(*e, true);
    }
    if (limit && *limit <= now) return vek::status_wait_deadline_passed;
  }
}

/* A slot the task does not provide stops the program, never a silent crash. */
[[noreturn]] void task_slot_trap() {
  std::fprintf(stderr, "vekhost: a task slot other than %zu is not provided\n",
               static_cast<size_t>(vek::task_wait_events));
  std::fflush(nullptr);
  std::_Exit(70);
}

struct task_table {
  session_task task{};
  bool made = false;
};

}  // namespace

void *handle_current_task(void *) {
  task_table &t = area_state<task_table>();
  if (!t.made) {
    for (void *&slot : t.task.slots) slot = reinterpret_cast<void *>(&task_slot_trap);
    t.task.slots[vek::task_wait_events] = reinterpret_cast<void *>(&task_wait);
    t.made = true;
  }
  return &t.task;
}
static_assert(std::is_same_v<decltype(&handle_current_task), vek::handle_current_task_fn>);
static_assert(std::is_same_v<decltype(&task_wait), vek::task_wait_fn>);

}  // namespace hk
