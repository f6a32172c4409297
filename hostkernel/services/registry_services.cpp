/*
 * Registry services: the session's registry (hostkernel/registry.h) behind
 * the host's calls, with their buffers and lengths.
 */
#include <cstring>
#include <string>
#include <string_view>

#include "hostkernel/registry.h"
#include "hostkernel/service.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

host_registry &session_registry() { return session::current().registry(); }

/* The status, with the registry's inserts kept for its text. */
vek::status_t answer(vek::status_t status) {
  if (status < 0 && status != status_registry_no_more_subkeys &&
      status != status_registry_no_more_values)
    session::current().inserts().set_for(status, session_registry().inserts());
  return status;
}

std::string_view name_of(const char *name, int32_t length) {
  if (name == nullptr || length <= 0) return {};
  return {name, static_cast<size_t>(length)};
}

int32_t clamp_length(size_t length) {
  return length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
}

/* Copies a result into its buffer when every buffer of the call holds its
 * result; each length becomes the result's. */
struct result_buffer {
  void *buffer;
  int32_t *length;
  std::string_view text;
};

vek::status_t deliver(std::initializer_list<result_buffer> results) {
  bool fits = true;
  for (const result_buffer &r : results) {
    if (r.length == nullptr) return vek::status_bad_request;
    if (r.text.size() > INT32_MAX) return answer(status_registry_too_large);
    if (*r.length < 0 || static_cast<size_t>(*r.length) < r.text.size() ||
        (r.buffer == nullptr && !r.text.empty()))
      fits = false;
  }
  for (const result_buffer &r : results) {
    if (fits && !r.text.empty()) std::memcpy(r.buffer, r.text.data(), r.text.size());
    *r.length = clamp_length(r.text.size());
  }
  return fits ? vek::status_ok : status_registry_buffer_too_small;
}

int32_t as_length(uint32_t n) { return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n); }

}  // namespace

vek::status_t host_registry_open_key(void *env, uint32_t parent, const char *name, int32_t length,
                                     uint32_t *handle) {
  if (handle == nullptr) return vek::status_bad_request;
  return answer(session_registry().open_key(parent, name_of(name, length), handle));
}
HK_SERVICE(host_registry_open_key);

vek::status_t host_registry_create_key(void *env, uint32_t parent, const char *name,
                                       int32_t length, uint32_t *handle, double *disposition,
                                       int32_t reserved) {
  if (handle == nullptr) return vek::status_bad_request;
  bool created = false;
  vek::status_t s = session_registry().create_key(parent, name_of(name, length), handle, &created);
  if (s >= 0 && disposition != nullptr) *disposition = created ? 1.0 : 2.0;
  return answer(s);
}
HK_SERVICE(host_registry_create_key);

vek::status_t host_registry_close_key(void *env, uint32_t handle) {
  return answer(session_registry().close_key(handle));
}
HK_SERVICE(host_registry_close_key);

vek::status_t host_registry_query_key(void *env, uint32_t handle, int32_t *subkeys,
                                      int32_t *longest_subkey, int32_t *values,
                                      int32_t *longest_value_name, int32_t *longest_data,
                                      int32_t option, int32_t reserved) {
  registry_counts c;
  vek::status_t s = session_registry().query_key(handle, option, &c);
  if (s < 0) return answer(s);
  if (subkeys) *subkeys = as_length(c.subkeys);
  if (longest_subkey) *longest_subkey = as_length(c.longest_subkey);
  if (values) *values = as_length(c.values);
  if (longest_value_name) *longest_value_name = as_length(c.longest_value_name);
  if (longest_data) *longest_data = as_length(c.longest_data);
  return vek::status_ok;
}
HK_SERVICE(host_registry_query_key);

vek::status_t host_registry_enum_key(void *env, uint32_t handle, uint32_t index, char *name,
                                     int32_t *length, int32_t option, int32_t reserved) {
  std::string found;
  vek::status_t s = session_registry().subkey_at(handle, index, option, &found);
  if (s < 0) return answer(s);
  return deliver({{name, length, found}});
}
HK_SERVICE(host_registry_enum_key);

vek::status_t host_registry_enum_value(void *env, uint32_t handle, uint32_t index, char *name,
                                       int32_t *name_length, int32_t *type, void *data,
                                       int32_t *data_length, int32_t option, int32_t reserved) {
  registry_value v;
  vek::status_t s = session_registry().value_at(handle, index, option, &v);
  if (s < 0) return answer(s);
  if (type) *type = v.type;
  return deliver({{name, name_length, v.name}, {data, data_length, v.data}});
}
HK_SERVICE(host_registry_enum_value);

vek::status_t host_registry_get_value(void *env, uint32_t handle, const char *name,
                                      int32_t name_length, int32_t *type, void *data,
                                      int32_t *data_length, int32_t option, int32_t reserved) {
  registry_value v;
  vek::status_t s = session_registry().get_value(handle, name_of(name, name_length), option, &v);
  if (s < 0) return answer(s);
  if (type) *type = v.type;
  return deliver({{data, data_length, v.data}});
}
HK_SERVICE(host_registry_get_value);

vek::status_t host_registry_set_value(void *env, uint32_t handle, const char *name,
                                      int32_t name_length, int32_t type, const void *data,
                                      int32_t data_length, int32_t reserved) {
  if (data_length < 0 || (data == nullptr && data_length > 0)) return vek::status_bad_request;
  std::string_view bytes(static_cast<const char *>(data), data ? static_cast<size_t>(data_length) : 0);
  return answer(session_registry().set_value(handle, name_of(name, name_length), type, bytes));
}
HK_SERVICE(host_registry_set_value);

vek::status_t host_registry_delete_key(void *env, uint32_t handle, const char *name,
                                       int32_t length, int32_t reserved) {
  return answer(session_registry().delete_key(handle, name_of(name, length)));
}
HK_SERVICE(host_registry_delete_key);

vek::status_t host_registry_delete_value(void *env, uint32_t handle, const char *name,
                                         int32_t length, int32_t reserved) {
  return answer(session_registry().delete_value(handle, name_of(name, length)));
}
HK_SERVICE(host_registry_delete_value);

}  // namespace hk
