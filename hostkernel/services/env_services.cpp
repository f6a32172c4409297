/*
 * Environment variables of the process the session runs in.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostkernel/service.h"
#include "hostkernel/services/statuses.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

/* A name the environment can hold: not empty, no "=" and no NUL. */
bool valid_env_name(const char *name, int32_t length) {
  if (name == nullptr || length <= 0) return false;
  for (int32_t i = 0; i < length; ++i)
    if (name[i] == '=' || name[i] == '\0') return false;
  return true;
}

vek::status_t fail_with_name(vek::status_t status, const char *name, int32_t length) {
  std::string text = name && length > 0 ? std::string(name, static_cast<size_t>(length)) : "";
  session::current().inserts().set_for(status, {std::move(text)});
  return status;
}

}  // namespace

vek::status_t host_get_env(const char *name, int32_t name_length, char *buffer,
                           int32_t capacity, int32_t *length_out) {
  if (length_out == nullptr) return vek::status_bad_request;
  *length_out = 0;
  if (!valid_env_name(name, name_length)) return fail_with_name(status_env_bad_name, name, name_length);
  std::string key(name, static_cast<size_t>(name_length));
  const char *value = std::getenv(key.c_str());
  if (value == nullptr) return fail_with_name(status_env_not_set, name, name_length);
  size_t length = std::strlen(value);
  if (length > 0x7FFFFFFFu) return vek::status_buffer_too_small;
  *length_out = static_cast<int32_t>(length);
  if (buffer == nullptr || capacity < 0 || length > static_cast<size_t>(capacity))
    return vek::status_buffer_too_small;
  std::memcpy(buffer, value, length);
  return vek::status_ok;
}
HK_SERVICE(host_get_env);

}  // namespace hk
