/*
 * Writing to the log of a target (null, or an environment handle): whole
 * lines through the host formatter, and markers.  The stand-in has one log
 * per session, so every target and both writers reach it.
 */
#include <cstdarg>
#include <string>
#include <string_view>

#include "hostkernel/formatter.h"
#include "hostkernel/service.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

/* Each line of the formatted text becomes a log line of its own, with the
 * level its %Nz gave; a last new line ends the last line. */
vek::status_t write_lines(const char *format, va_list *args) {
  if (format == nullptr) return vek::status_bad_request;
  try {
    formatted f = format_host(format, args);
    session::current().log().lines(f.text, f.level);
  } catch (...) {
    return vek::status_out_of_memory;
  }
  return vek::status_ok;
}

}  // namespace

vek::status_t host_target_printf(void *target, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vek::status_t status = write_lines(format, &args);
  va_end(args);
  return status;
}
HK_SERVICE(host_target_printf);

vek::status_t host_target_printf_alt(void *target, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vek::status_t status = write_lines(format, &args);
  va_end(args);
  return status;
}
HK_SERVICE(host_target_printf_alt);

vek::status_t host_target_marker(void *target) {
  session::current().log().end_line();
  return vek::status_ok;
}
HK_SERVICE(host_target_marker);

}  // namespace hk
