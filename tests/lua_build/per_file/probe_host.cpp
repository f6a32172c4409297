// The host services that luaconf.h's number conversions call, done by the
// C library: the probe runs without a host.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int32_t host_format_text(char* buffer, int32_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer, static_cast<size_t>(capacity), format, args);
  va_end(args);
  return length;
}

extern "C" double host_text_to_double(const char* text, char** end) {
  return std::strtod(text, end);
}
