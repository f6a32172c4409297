/*
 * Per-session data: one pointer under each key.  The keys are counted texts
 * of 1 to 64 bytes, compared exactly.
 */
#include <algorithm>
#include <map>
#include <string>

#include "hostkernel/service.h"
#include "hostkernel/services/area_state.h"
#include "hostkernel/services/statuses.h"

namespace hk {

namespace {

constexpr int32_t mode_set = 1;
constexpr int32_t mode_get = 2;
constexpr int32_t longest_key = 64;

struct session_data {
  std::map<std::string, void *> values;
};

bool valid_key(const char *key, int32_t length) {
  return key != nullptr && length > 0 && length <= longest_key;
}

vek::status_t bad_key(const char *key, int32_t length) {
  std::string text;
  if (key != nullptr && length > 0) text.assign(key, static_cast<size_t>(std::min(length, longest_key)));
  session::current().inserts().set_for(status_bad_session_key, {std::move(text)});
  return status_bad_session_key;
}

}  // namespace

vek::status_t host_session_data_set(const char *key, int32_t key_length, void *value,
                                    int32_t mode) {
  if (mode != mode_set) return vek::status_bad_request;
  if (!valid_key(key, key_length)) return bad_key(key, key_length);
  try {
    auto &values = area_state<session_data>().values;
    std::string k(key, static_cast<size_t>(key_length));
    if (value == nullptr) values.erase(k);
    else values[k] = value;
  } catch (...) {
    return vek::status_out_of_memory;
  }
  return vek::status_ok;
}
HK_SERVICE(host_session_data_set);

vek::status_t host_session_data_get(const char *key, int32_t key_length, void **value,
                                    int32_t mode) {
  if (value == nullptr || mode != mode_get) return vek::status_bad_request;
  *value = nullptr;
  if (!valid_key(key, key_length)) return bad_key(key, key_length);
  try {
    auto &values = area_state<session_data>().values;
    auto it = values.find(std::string(key, static_cast<size_t>(key_length)));
    if (it == values.end()) {
      session::current().inserts().set_for(status_no_session_data,
                                           {std::string(key, static_cast<size_t>(key_length))});
      return status_no_session_data;
    }
    *value = it->second;
  } catch (...) {
    return vek::status_out_of_memory;
  }
  return vek::status_ok;
}
HK_SERVICE(host_session_data_get);

}  // namespace hk
