/*
 * The template compiler's scanner as the reduce actions reach it, and the
 * WHERE expressions it reads (hostkernel/classes/template/scanner.h).
 */
#include <charconv>
#include <cmath>
#include <string>

#include "hostkernel/classes/template/scanner.h"
#include "hostkernel/classes/template/template_compile.h"
#include "hostkernel/environment.h"
#include "hostkernel/service.h"
#include "hostkernel/session.h"
#include "hostkernel/where_expression.h"

namespace hk {

vek::status_t host_scanner_set(void *handle, int32_t option, int32_t on, int32_t) {
  template_scanner *scanner = template_scanner::of(handle);
  if (scanner == nullptr) return vek::status_bad_request;
  return scanner->set_option(option, on != 0) ? vek::status_ok : vek::status_bad_request;
}
HK_SERVICE(host_scanner_set);

vek::status_t host_scanner_mode(void *handle, int32_t mode) {
  template_scanner *scanner = template_scanner::of(handle);
  if (scanner == nullptr) return vek::status_bad_request;
  scanner->set_mode(mode);
  return vek::status_ok;
}
HK_SERVICE(host_scanner_mode);

vek::scan_token *host_scanner_control(void *handle, int32_t, int32_t, int32_t) {
  template_scanner *scanner = template_scanner::of(handle);
  return scanner ? &scanner->token() : nullptr;
}
HK_SERVICE(host_scanner_control);

vek::status_t host_scan_number(const vek::scan_token *token, double *number) {
  if (token == nullptr || number == nullptr) return vek::status_bad_request;
  if ((token->token_class != vek::token_class_integer &&
       token->token_class != vek::token_class_number) ||
      token->text == nullptr || token->length == 0)
    return status_token_not_number;
  const char *end = token->text + token->length;
  double value = 0;
  auto [stop, error] = std::from_chars(token->text, end, value);
  if (error != std::errc() || stop != end || !std::isfinite(value)) return status_token_not_number;
  *number = value;
  return vek::status_ok;
}
HK_SERVICE(host_scan_number);

void *host_parse_where(void *handle, int32_t, vek::parse_context *, void *env) {
  template_scanner *scanner = template_scanner::of(handle);
  if (scanner == nullptr) return nullptr;
  size_t start = scanner->position();
  where_scan scan = scan_where_expression(scanner->rest());
  if (!scan.ok) {
    scanner->fail_at(start + scan.error_offset, scan.message);
    return nullptr;
  }
  /* The text between the parentheses, without its outer blanks. */
  std::string_view inner = scanner->rest().substr(0, scan.close);
  size_t lead = inner.find_first_not_of(" \t\r\n");
  size_t trail = inner.find_last_not_of(" \t\r\n");
  std::string_view text = inner.substr(lead, trail - lead + 1);
  if (text.size() > token_length_limit) {
    scanner->fail_at(start + lead, "a WHERE expression is longer than " +
                                       std::to_string(token_length_limit) + " bytes");
    return nullptr;
  }
  session &s = session::current();
  pool *p = env ? static_cast<environment_interface *>(env)->node_pool : nullptr;
  if (p == nullptr || !s.owns_pool(p)) p = &s.default_pool();
  where_expression *e = compile_where_expression(*p, text);
  if (e == nullptr) {
    scanner->fail_at(start, "no memory for the WHERE expression");
    return nullptr;
  }
  scanner->queue_expression(start + lead, text.size(), start + scan.close, start + scan.close + 1);
  return e;
}
HK_SERVICE(host_parse_where);

}  // namespace hk
