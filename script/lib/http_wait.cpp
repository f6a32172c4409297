#include "script/lib/http_wait.h"

#include <cstring>
#include <type_traits>

#include "frame/globals.h"
#include "host/host_vector.h"
#include "host/services.h"

namespace vek {

static_assert(std::is_same_v<decltype(&http_wait_timed_routine), http_wait_timed_fn>);
static_assert(std::is_same_v<decltype(&http_wait_event_routine), http_wait_event_fn>);

namespace {

void *create_event(event_binding *binding, const char *name) {
  void *handle = vek_host_handle;
  auto create = reinterpret_cast<handle_create_event_fn>(
      static_cast<void **>(handle)[handle_create_event]);
  event_parameters parameters{};
  parameters.binding = binding;
  return create(handle, &parameters, 0, name);
}

void release_events(http_wait_record *record) {
  if (record->write_event != nullptr) interface_call<void>(record->write_event, event_release);
  if (record->read_event != nullptr) interface_call<void>(record->read_event, event_release);
  record->write_event = nullptr;
  record->read_event = nullptr;
  record->timed_wait = nullptr;
  record->event_wait = nullptr;
}

}  // namespace

status_t http_wait_record_init(http_wait_record *record) {
  std::memset(record, 0, sizeof *record);
  const wait_init_record zero{};
  status_t status = host_wait_init(&record->read_block, &zero);
  if (status != 0) return status;
  status = host_wait_init(&record->write_block, &zero);
  if (status != 0) return status;
  record->timed_wait = &http_wait_timed_routine;
  record->event_wait = &http_wait_event_routine;

  status = host_event_bind(&record->read_binding, &record->read_block);
  if (status == 0) {
    record->read_event = create_event(&record->read_binding, http_read_event_name);
    if (record->read_event == nullptr) status = status_out_of_memory;
  }
  if (status == 0) status = host_event_bind(&record->write_binding, &record->write_block);
  if (status == 0) {
    record->write_event = create_event(&record->write_binding, http_write_event_name);
    if (record->write_event == nullptr) status = status_out_of_memory;
  }
  if (status != 0) release_events(record);
  return status;
}

void http_wait_record_release(http_wait_record *record) { release_events(record); }

status_t http_wait_timed_routine(http_wait_record *, int64_t time) {
  return host_wait_timed(time, 0, 0) != 0 ? status_http_timed_wait_failed : status_ok;
}

status_t http_wait_event_routine(http_wait_record *record, void *event) {
  wait_block *block = event == record->read_event ? &record->read_block : &record->write_block;
  uint32_t index = 0;
  wait_block *const list[1] = {block};
  status_t status = host_wait_object(&index, 1, wait_any, list);
  if (status != 0) {
    return status_condition(status) == status_condition(status_wait_deadline_passed)
               ? status_http_wait_deadline
               : status_http_event_wait_failed;
  }
  if (block->completed != 0 && block->status != 0 &&
      status_condition(static_cast<status_t>(block->status)) != condition_wait_benign)
    return status_http_event_wait_failed;
  host_wait_reset(block);
  uint32_t state = 0;
  if (interface_call<uint8_t>(event, event_state, &state) != 0 && (state & 0x80000000u) != 0)
    return status_http_event_wait_failed;
  return status_ok;
}

}  // namespace vek
