/*
 * Named events: made over a binding to a wait block (host_event_bind),
 * kept (released or not) until the session ends so that a late use of a
 * released event is found and refused.
 */
#include <cstring>
#include <map>
#include <memory>

#include "hostkernel/interface_traps.h"
#include "hostkernel/service.h"
#include "hostkernel/services/area_state.h"
#include "hostkernel/services/events.h"

namespace hk {

namespace {

struct event_table {
  std::map<void *, std::unique_ptr<named_event>> events;
};

event_table &table() { return area_state<event_table>(); }

void op_release(void *object) {
  named_event *event = find_event(object);
  if (event == nullptr || event->released) return;
  event->released = true;
  if (event->binding != nullptr && event->binding->event == object) event->binding->event = nullptr;
  event->binding = nullptr;
  event->watched.clear();
}

uint8_t op_state(void *object, uint32_t *state) {
  named_event *event = find_event(object);
  if (event == nullptr || event->released || state == nullptr) return 0;
  *state = event->state;
  return 1;
}

}  // namespace

named_event *find_event(void *event) {
  auto &events = table().events;
  auto it = events.find(event);
  return it == events.end() ? nullptr : it->second.get();
}

size_t live_events() {
  size_t n = 0;
  for (const auto &[k, e] : table().events) n += e->released ? 0 : 1;
  return n;
}

void *handle_create_event(void *, const vek::event_parameters *parameters, int64_t,
                          const char *name) {
  if (parameters == nullptr || name == nullptr) return nullptr;
  vek::event_binding *binding = parameters->binding;
  /* Without a binding the event is a task's to wait on (host_task_wait). */
  if (binding != nullptr &&
      (binding->block == nullptr || binding->event != nullptr ||
       binding->block->set_up != vek::wait_block_set_up))
    return nullptr;
  try {
    auto event = std::make_unique<named_event>();
    fill_with_traps(event->slots, vek::event_slot_count, trapped_object::named_event);
    event->slots[vek::event_release] = reinterpret_cast<void *>(&op_release);
    event->slots[vek::event_state] = reinterpret_cast<void *>(&op_state);
    event->name = name;
    event->binding = binding;
    void *object = event.get();
    table().events.emplace(object, std::move(event));
    if (binding != nullptr) binding->event = object;
    return object;
  } catch (...) {
    return nullptr;
  }
}
static_assert(std::is_same_v<decltype(&handle_create_event), vek::handle_create_event_fn>);

void event_signal(named_event &event, vek::status_t status) {
  if (event.released) return;
  if (!event.signalled) {
    event.signalled = true;
    event.signal_status = status;
  }
  if (event.binding == nullptr || event.binding->block == nullptr) return;
  vek::wait_block *block = event.binding->block;
  block->status = static_cast<uint32_t>(status);
  block->completed = 1;
}

vek::status_t host_event_bind(vek::event_binding *binding, vek::wait_block *block) {
  if (binding == nullptr || block == nullptr) return vek::status_bad_request;
  if (block->set_up != vek::wait_block_set_up) return vek::status_wait_not_set_up;
  std::memset(binding, 0, sizeof *binding);
  binding->block = block;
  block->binding = binding;
  return vek::status_ok;
}
HK_SERVICE(host_event_bind);

}  // namespace hk
