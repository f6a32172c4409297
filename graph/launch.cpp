#include "graph/launch.h"

#include <cstring>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "host/graph_task.h"
#include "host/handle_services.h"
#include "host/host_vector.h"
#include "host/launch.h"
#include "host/named_pool.h"
#include "host/wait.h"
#include "host/xml.h"

namespace vek {

namespace {

void *host_handle() { return host_word(hv_host_handle); }

void *handle_slot(size_t slot) { return static_cast<void **>(host_handle())[slot]; }

/* A pool's block for the UTF-16 form of text (no terminator unless asked). */
struct wide_text {
  char16_t *units = nullptr;
  int64_t bytes = 0;
  uint32_t length = 0;        /* in UTF-16 units, without a terminator */
};

status_t widen(void *pool, void *transcoder, const char *text, bool terminated, wide_text *out,
               status_t no_buffer) {
  const int64_t length = static_cast<int64_t>(std::strlen(text));
  /* Each byte gives at most one UTF-16 unit; the terminator its own. */
  out->bytes = 2 * (length + (terminated ? 1 : 0));
  if (out->bytes == 0) out->bytes = 2;
  out->units = static_cast<char16_t *>(interface_call<void *, int64_t, uint32_t>(
      pool, named_pool_alloc, out->bytes, 0x2u));
  if (out->units == nullptr) return no_buffer;
  int64_t written = 0;
  status_t status = interface_call<status_t, const void *, int64_t, void *, int64_t, int64_t *,
                                   int64_t>(transcoder, transcoder_convert, text,
                                            length + (terminated ? 1 : 0), out->units, out->bytes,
                                            &written, 0);
  if (status_failed(status)) return status;
  out->length = static_cast<uint32_t>(written / 2) - (terminated ? 1 : 0);
  return status_ok;
}

void release_interface(void *object) {
  if (object) interface_call<void>(object, interface_release_slot);
}

}  // namespace

status_t host_task_wait(void *task, int32_t count, void *const *events, int64_t zero, int32_t any,
                        int64_t timeout_ms) {
  if (task == nullptr || task == host_handle()) {
    auto current = reinterpret_cast<handle_current_task_fn>(handle_slot(handle_current_task));
    task = current ? current(host_handle()) : nullptr;
    if (task == nullptr) task = handle_slot(handle_standin_task_word);
    if (task == nullptr) return status_task_unavailable;
  }
  return interface_call<status_t, int32_t, void *const *, int64_t, uint8_t, int64_t>(
      task, task_wait_events, count, events, zero, static_cast<uint8_t>(any & 0xFF), timeout_ms);
}

status_t graph_launch(const char *program, const char *const *arguments,
                      const char *const *environment) {
  /* 1. The event the launch signals. */
  event_parameters event_attributes{};
  auto create_event = reinterpret_cast<handle_create_event_fn>(handle_slot(handle_create_event));
  void *event = create_event(host_handle(), &event_attributes, 0, "vzlaunch");
  if (event == nullptr) return status_task_unavailable;

  /* 2. The pool and the program path in UTF-16, with its terminator. */
  named_pool_parameters pool_attributes{};
  auto create_pool = reinterpret_cast<handle_create_pool_fn>(handle_slot(handle_create_pool));
  void *pool = create_pool(host_handle(), &pool_attributes, nullptr, "jvmemtst");
  void *transcoder =
      *reinterpret_cast<void **>(static_cast<uint8_t *>(host_word(hv_nls)) + nls_to_utf16);
  status_t status = status_ok;
  wide_text path;
  std::vector<wide_text> texts;
  std::vector<launch_text_record> argument_records, environment_records;
  void *extension = nullptr;
  bool launched = false;
  if (pool == nullptr || transcoder == nullptr) {
    status = status_task_unavailable;
  } else {
    status = widen(pool, transcoder, program, true, &path, status_task_unavailable);
  }

  /* 3. Arguments, then environment entries split at their first "=". */
  for (size_t i = 0; !status_failed(status) && arguments && arguments[i]; ++i) {
    wide_text w;
    status = widen(pool, transcoder, arguments[i], false, &w, status_code(0x803FC002u));
    if (w.units) texts.push_back(w);
    if (!status_failed(status)) argument_records.push_back({nullptr, 0, 0, w.units, w.length, 0});
  }
  for (size_t i = 0; !status_failed(status) && environment && environment[i]; ++i) {
    const char *entry = environment[i];
    const char *equals = std::strchr(entry, '=');
    if (equals == nullptr) continue;
    std::string name(entry, static_cast<size_t>(equals - entry));
    wide_text n, v;
    status = widen(pool, transcoder, name.c_str(), false, &n, status_code(0x803FC002u));
    if (n.units) texts.push_back(n);
    if (!status_failed(status))
      status = widen(pool, transcoder, equals + 1, false, &v, status_code(0x803FC002u));
    if (v.units) texts.push_back(v);
    if (!status_failed(status))
      environment_records.push_back({n.units, n.length, 0, v.units, v.length, 0});
  }

  /* 4. The launch extension. */
  if (!status_failed(status)) {
    auto load = reinterpret_cast<handle_load_extension_fn>(handle_slot(handle_load_extension));
    extension = load(host_handle(), launch_extension_name, launch_extension_name_length, nullptr);
    if (extension == nullptr) status = status_task_unavailable;
  }

  /* 5. Launch, and wait for the program's end. */
  if (!status_failed(status)) {
    launch_record record{};
    record.program = path.units;
    record.environment_count = static_cast<uint32_t>(environment_records.size());
    record.environment = environment_records.data();
    record.argument_count = static_cast<uint32_t>(argument_records.size());
    record.arguments = argument_records.data();
    record.event = event;
    record.one = 1;
    void *process = nullptr;
    status = interface_call<status_t, const launch_record *, const char *, int64_t, void **>(
        extension, launch_ext_call, &record, launch_entry_name, 0, &process);
    if (!status_failed(status)) {
      launched = true;
      status = host_task_wait(nullptr, 1, &event, 0, 1, -1);
      release_interface(process);
    }
  }

  /* 6. Release: the event only when the process handle did not own it. */
  if (!launched) release_interface(event);
  if (pool) {
    for (wide_text &w : texts)
      interface_call<void, void *, int64_t, uint32_t>(pool, named_pool_free, w.units, w.bytes, 0);
    if (path.units)
      interface_call<void, void *, int64_t, uint32_t>(pool, named_pool_free, path.units,
                                                      path.bytes, 0);
  }
  release_interface(extension);
  release_interface(pool);
  return status;
}

}  // namespace vek
