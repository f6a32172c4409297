/*
 * Callback handles: each handle is the address of a callback record the
 * session keeps until the module releases it.
 */
#include <map>
#include <memory>

#include "hostkernel/callbacks.h"
#include "hostkernel/service.h"
#include "hostkernel/services/area_state.h"
#include "hostkernel/services/statuses.h"

namespace hk {

namespace {

struct callback_table {
  std::map<void *, std::unique_ptr<callback>> handles;
};

callback_table &table() { return area_state<callback_table>(); }

}  // namespace

const callback *find_callback(void *handle) {
  auto &handles = table().handles;
  auto it = handles.find(handle);
  return it == handles.end() ? nullptr : it->second.get();
}

size_t live_callbacks() { return table().handles.size(); }

vek::status_t host_make_callback(void *routine, void **handle_out, void *env,
                                 void *module_handle) {
  if (handle_out == nullptr) return vek::status_bad_request;
  *handle_out = nullptr;
  if (routine == nullptr) return vek::status_bad_request;
  try {
    auto record = std::make_unique<callback>(callback{routine, env, module_handle});
    void *handle = record.get();
    table().handles.emplace(handle, std::move(record));
    *handle_out = handle;
  } catch (...) {
    return vek::status_out_of_memory;
  }
  return vek::status_ok;
}
HK_SERVICE(host_make_callback);

vek::status_t host_free_callback(void *handle) {
  if (handle == nullptr) return vek::status_ok;
  return table().handles.erase(handle) > 0 ? vek::status_ok : status_unknown_callback;
}
HK_SERVICE(host_free_callback);

}  // namespace hk
