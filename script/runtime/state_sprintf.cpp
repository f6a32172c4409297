/*
 * state_sprintf: one conversion item through the host formatter of the
 * state's print environment.  The item is formatted into the environment's
 * print buffer, whose first byte is a carriage-control byte; the text
 * after it is the item.
 */
#include "script/runtime/state_sprintf.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "host/services.h"
#include "script/runtime/print_environment.h"

namespace vek {

namespace {

constexpr int32_t mode_print_buffer = -3;
constexpr int32_t mode_log = 0;

}  // namespace

int state_sprintf(lua_State *L, char *buffer, size_t capacity, const char *format, ...) {
  void *environment = print_environment(L);
  host_log_put_mode(environment, mode_print_buffer);
  host_log_buffer_reset(environment);
  va_list args;
  va_start(args, format);
  host_log_vformat(environment, format, args);
  va_end(args);
  host_log_put_mode(environment, mode_log);

  const char *text = nullptr;
  int32_t length = 0;
  size_t copied = 0;
  if (host_log_buffer(environment, &text, &length) >= 0 && text != nullptr && length > 1) {
    copied = std::min(static_cast<size_t>(length - 1), capacity - 1);
    std::memcpy(buffer, text + 1, copied);
  }
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}

}  // namespace vek
