/*
 * Waits: wait blocks completed by the named events bound to them
 * (hostkernel/services/events.h), and timed waits.
 */
#include <cerrno>
#include <cstring>
#include <thread>

#include "hostkernel/service.h"
#include "hostkernel/services/events.h"

namespace hk {

namespace {

using clock = std::chrono::steady_clock;

bool set_up(const vek::wait_block *block) {
  return block != nullptr && block->set_up == vek::wait_block_set_up;
}

named_event *bound_event(const vek::wait_block *block) {
  if (block->binding == nullptr || block->binding->block != block) return nullptr;
  named_event *event = find_event(block->binding->event);
  return event == nullptr || event->released ? nullptr : event;
}

/* An error on a descriptor is readiness (the next read or write reports
 * it); a descriptor that is not open fails the event. */
uint32_t state_of(short revents) {
  uint32_t state = 0;
  if (revents & (POLLIN | POLLPRI | POLLHUP | POLLERR)) state |= vek::event_state_readable;
  if (revents & (POLLOUT | POLLERR)) state |= vek::event_state_writable;
  if (revents & POLLNVAL) state |= vek::event_state_failed;
  return state;
}

}  // namespace

vek::status_t host_wait_init(vek::wait_block *block, const vek::wait_init_record *init) {
  if (block == nullptr || init == nullptr) return vek::status_bad_request;
  std::memset(block, 0, sizeof *block);
  block->set_up = vek::wait_block_set_up;
  return vek::status_ok;
}
HK_SERVICE(host_wait_init);

vek::status_t host_wait_reset(vek::wait_block *block) {
  if (!set_up(block)) return vek::status_wait_not_set_up;
  block->status = 0;
  block->completed = 0;
  return vek::status_ok;
}
HK_SERVICE(host_wait_reset);

vek::status_t host_wait_object(uint32_t *index, int32_t count, int32_t any,
                               vek::wait_block *const *list) {
  if (index == nullptr || list == nullptr || count < 1 || any != vek::wait_any)
    return vek::status_bad_request;
  for (int32_t i = 0; i < count; ++i)
    if (!set_up(list[i])) return vek::status_wait_not_set_up;

  for (;;) {
    for (int32_t i = 0; i < count; ++i) {
      if (list[i]->completed != 0) {
        *index = static_cast<uint32_t>(i);
        return vek::status_ok;
      }
    }

    /* The descriptors of every block's event, in block order, and the
     * earliest deadline among them. */
    std::vector<pollfd> fds;
    std::vector<named_event *> owners;
    std::optional<clock::time_point> deadline;
    for (int32_t i = 0; i < count; ++i) {
      named_event *event = bound_event(list[i]);
      if (event == nullptr) continue;
      for (const pollfd &p : event->watched) {
        fds.push_back({p.fd, p.events, 0});
        owners.push_back(event);
      }
      if (event->deadline && (!deadline || *event->deadline < *deadline))
        deadline = event->deadline;
    }
    if (fds.empty() && !deadline) return vek::status_wait_nothing_to_wait_for;

    int timeout = -1;
    if (deadline) {
      clock::time_point now = clock::now();
      if (*deadline <= now) return vek::status_wait_deadline_passed;
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
      timeout = left > 1000000 ? 1000000 : static_cast<int>(left);
    }
    int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return errno == ENOMEM ? vek::status_out_of_memory : vek::status_bad_request;
    }
    if (ready == 0) continue;   /* the deadline is checked again above */

    /* Hand each event the readiness of its descriptors and complete the
     * blocks of the events that have any. */
    for (size_t k = 0; k < fds.size(); ++k) {
      named_event *event = owners[k];
      for (pollfd &p : event->watched)
        if (p.fd == fds[k].fd && p.events == fds[k].events) p.revents = fds[k].revents;
    }
    for (int32_t i = 0; i < count; ++i) {
      named_event *event = bound_event(list[i]);
      if (event == nullptr) continue;
      uint32_t state = 0;
      for (const pollfd &p : event->watched) state |= state_of(p.revents);
      event->state = state;
      if (state != 0) event_signal(*event, event->settle ? event->settle() : vek::status_ok);
    }
  }
}
HK_SERVICE(host_wait_object);

vek::status_t host_wait_timed(int64_t milliseconds, int64_t, int64_t) {
  if (milliseconds < 0) return vek::status_bad_request;
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  return vek::status_ok;
}
HK_SERVICE(host_wait_timed);

}  // namespace hk
