/*
 * The log's number pieces and its flush: a number written as a piece of
 * the open line, and the open line ended.  Both follow the environment's
 * put mode as host_log_put_text does.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hostkernel/service.h"
#include "hostkernel/session.h"

namespace hk {

vek::status_t host_log_put_text(void *env, const char *text, int32_t length, int32_t field_length,
                                int32_t new_line);

namespace {

constexpr int32_t decimals_as_needed = 99;
constexpr int32_t longest_number = 64;

/* The shortest text that reads back as the same double. */
std::string shortest_text(double value) {
  char text[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

/* Width below 0: at most -width characters, no padding; above 0: the text
 * right-aligned in width characters.  Decimals 99: as many as the value
 * needs; else that many after the point. */
std::string number_text(double value, int32_t width, int32_t decimals) {
  std::string text;
  if (std::isnan(value)) {
    text = ".";
  } else if (decimals == decimals_as_needed || decimals < 0 || std::isinf(value)) {
    text = shortest_text(value);
  } else {
    char buffer[longest_number + 40];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals > 30 ? 30 : decimals, value);
    text = buffer;
  }
  int32_t limit = width < 0 ? -width : width;
  if (limit > longest_number) limit = longest_number;
  if (limit > 0 && static_cast<int32_t>(text.size()) > limit) text = std::string(limit, '*');
  if (width > 0 && static_cast<int32_t>(text.size()) < width)
    text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

}  // namespace

vek::status_t host_log_put_number(void *env, double value, int32_t width, int32_t decimals,
                                  int32_t new_line) {
  try {
    std::string text = number_text(value, width, decimals);
    auto n = static_cast<int32_t>(text.size());
    return host_log_put_text(env, text.data(), n, n, new_line);
  } catch (...) {
    return vek::status_out_of_memory;
  }
}
HK_SERVICE(host_log_put_number);

vek::status_t host_log_flush(void *env) {
  print_environment &p = session::current().environment_of(env).print;
  if (p.put_mode == print_environment::mode_print_buffer) {
    p.buffer.push_back('\n');
    return vek::status_ok;
  }
  hk::log &log = session::current().log();
  log.end_line();
  log.flush();
  return vek::status_ok;
}
HK_SERVICE(host_log_flush);

}  // namespace hk
