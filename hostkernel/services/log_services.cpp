/*
 * Log and message services: the print environment of an environment handle
 * (put mode, text pieces, the print buffer), formatted output through the
 * host formatter, catalogued messages and status texts.
 *
 * Put and format output follows the put mode (hostkernel/environment.h):
 * in the print buffer for mode -3, else into the log, where a piece adds to
 * the open line and every "\n" in it ends that line.  Catalogued messages
 * and statuses always go to the log, each as a line of its own.
 */
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "hostkernel/formatter.h"
#include "hostkernel/messages.h"
#include "hostkernel/service.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

using vek::status_t;

print_environment &print_of(void *env) { return session::current().environment_of(env).print; }

bool to_buffer(const print_environment &p) {
  return p.put_mode == print_environment::mode_print_buffer;
}

/* Adds text to the open log line; every "\n" ends the line. */
void put_into_log(hk::log &log, std::string_view text) {
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      if (start < text.size()) log.put(std::string(text.substr(start)));
      return;
    }
    log.put(std::string(text.substr(start, nl - start)));
    log.end_line();
    start = nl + 1;
  }
}

void put_output(void *env, std::string_view text) {
  print_environment &p = print_of(env);
  if (to_buffer(p)) p.buffer.append(text);
  else put_into_log(session::current().log(), text);
}

/* Reads count (length, text) inserts; a length travels in a 64-bit slot
 * whose upper half a 32-bit caller leaves unspecified. */
std::vector<std::string> read_inserts(int32_t count, va_list *args) {
  std::vector<std::string> inserts;
  for (int32_t i = 0; i < count; ++i) {
    auto length = static_cast<int32_t>(va_arg(*args, int64_t));
    const char *text = va_arg(*args, const char *);
    if (text == nullptr || length < 0) length = 0;
    inserts.emplace_back(text ? text : "", static_cast<size_t>(length));
  }
  return inserts;
}

/* The line of a catalogued message; a number without a text is still
 * written, with its inserts. */
std::string message_line(int32_t catalogue, int32_t number,
                         const std::vector<std::string> &inserts) {
  if (const char *text = catalogue_text(catalogue, number)) return fill_inserts(text, inserts);
  std::string line = "Message " + std::to_string(number) + " of catalogue " +
                     std::to_string(catalogue) + ".";
  for (size_t i = 0; i < inserts.size(); ++i) line += (i ? ", " : " ") + inserts[i];
  return line;
}

status_t write_message(int32_t catalogue, int32_t number, int32_t count, va_list *args) {
  if (count < 0 || count > 32) return vek::status_bad_request;
  log_record r;
  r.catalogue = catalogue;
  r.number = number;
  r.inserts = read_inserts(count, args);
  r.text = message_line(catalogue, number, r.inserts);
  session::current().log().line(std::move(r));
  return vek::status_ok;
}

std::string text_of_status(status_t status) {
  return status_text(status, session::current().inserts().take_for(status));
}

}  // namespace

status_t host_log_put_mode(void *env, int32_t mode) {
  if (mode != print_environment::mode_log && mode != print_environment::mode_text_run &&
      mode != print_environment::mode_print_buffer)
    return vek::status_bad_request;
  print_of(env).put_mode = mode;
  return vek::status_ok;
}
HK_SERVICE(host_log_put_mode);

/* A piece of length bytes (NUL-terminated when length is negative), padded
 * with blanks to field_length (at most 4096 blanks are added); new_line 1
 * ends the open line first.  A piece, even an empty one, goes into a line:
 * it opens one when none is open, so an empty piece with new_line 1 starts
 * an empty line. */
status_t host_log_put_text(void *env, const char *text, int32_t length, int32_t field_length,
                           int32_t new_line) {
  if (text == nullptr) length = 0;
  else if (length < 0) length = static_cast<int32_t>(std::strlen(text));
  std::string piece(text ? text : "", static_cast<size_t>(length));
  if (field_length > length)
    piece.append(static_cast<size_t>(std::min(field_length - length, format_limit)), ' ');
  print_environment &p = print_of(env);
  if (!to_buffer(p)) {
    hk::log &log = session::current().log();
    if (new_line == 1) log.end_line();
    if (!log.line_open()) log.put("");
  }
  put_output(env, piece);
  return vek::status_ok;
}
HK_SERVICE(host_log_put_text);

/* Ends the open line; with none open, writes an empty line. */
status_t host_log_put_endline(void *env) {
  print_environment &p = print_of(env);
  if (to_buffer(p)) {
    p.buffer.push_back('\n');
    return vek::status_ok;
  }
  hk::log &log = session::current().log();
  if (!log.line_open()) log.put("");
  log.end_line();
  return vek::status_ok;
}
HK_SERVICE(host_log_put_endline);

status_t host_log_buffer_reset(void *env) {
  print_of(env).buffer = " ";
  return vek::status_ok;
}
HK_SERVICE(host_log_buffer_reset);

/* The print buffer: text points at its carriage-control byte, length counts
 * it; the text after it is NUL-terminated. */
status_t host_log_buffer(void *env, const char **text, int32_t *length) {
  if (text == nullptr || length == nullptr) return vek::status_bad_request;
  const std::string &b = print_of(env).buffer;
  *text = b.c_str();
  *length = static_cast<int32_t>(b.size());
  return vek::status_ok;
}
HK_SERVICE(host_log_buffer);

status_t host_log_vformat(void *env, const char *format, va_list args) {
  if (format == nullptr) return vek::status_bad_request;
  va_list copy;
  va_copy(copy, args);
  formatted f = format_host(format, &copy);
  va_end(copy);
  put_output(env, f.text);
  return vek::status_ok;
}
HK_SERVICE(host_log_vformat);

/* Whole lines: every "\n" starts another line (a last one ends the text);
 * the level of %Nz goes with each of them.  In print-buffer mode the text
 * collects in the buffer instead. */
status_t host_log_printf(void *env, const char *format, ...) {
  if (format == nullptr) return vek::status_bad_request;
  va_list args;
  va_start(args, format);
  formatted f = format_host(format, &args);
  va_end(args);
  print_environment &p = print_of(env);
  if (to_buffer(p)) {
    p.buffer += f.text;
    return vek::status_ok;
  }
  session::current().log().lines(f.text, f.level);
  return vek::status_ok;
}
HK_SERVICE(host_log_printf);

status_t host_log_catalogue_message(void *env, int32_t catalogue, int32_t number, int32_t count,
                                    ...) {
  va_list args;
  va_start(args, count);
  status_t s = write_message(catalogue, number, count, &args);
  va_end(args);
  return s;
}
HK_SERVICE(host_log_catalogue_message);

status_t host_issue_message(void *env, int32_t catalogue, int32_t number, int32_t count, ...) {
  va_list args;
  va_start(args, count);
  status_t s = write_message(catalogue, number, count, &args);
  va_end(args);
  return s;
}
HK_SERVICE(host_issue_message);

/* Writes the status's text with its inserts; success writes nothing. */
status_t host_report_rc(void *env, status_t status) {
  if (status == vek::status_ok) return vek::status_ok;
  log_record r;
  r.status = status;
  r.inserts = session::current().inserts().take_for(status);
  r.text = status_text(status, r.inserts);
  session::current().log().line(std::move(r));
  return vek::status_ok;
}
HK_SERVICE(host_report_rc);

int32_t host_rc_message_text(void *env, status_t status, char *buffer, int32_t capacity,
                             int32_t reserved1, int32_t reserved2) {
  return copy_to_buffer(text_of_status(status), buffer, capacity);
}
HK_SERVICE(host_rc_message_text);

int32_t host_format_text(char *buffer, int32_t capacity, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int32_t n = format_to_buffer(buffer, capacity, format, &args);
  va_end(args);
  return n;
}
HK_SERVICE(host_format_text);

int32_t host_format_to_buffer(void *env, char *buffer, int32_t capacity, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int32_t n = format_to_buffer(buffer, capacity, format, &args);
  va_end(args);
  return n;
}
HK_SERVICE(host_format_to_buffer);

}  // namespace hk
