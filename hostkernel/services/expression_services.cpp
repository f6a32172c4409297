/*
 * Table 37: compiling path expressions and giving back the text of a
 * compiled WHERE or path expression.
 */
#include <cstring>

#include "hostkernel/path_expression.h"
#include "hostkernel/pool.h"
#include "hostkernel/service.h"
#include "hostkernel/session.h"
#include "hostkernel/where_expression.h"

namespace hk {

// A null text is accepted with length 0 and compiles as an empty string; a null text with a length
// is refused. *compiled is written on success alone, so after a failure it still holds whatever
// the caller had there.
vek::status_t host_path_expr_compile(const char *text, int32_t length, void **compiled) {
  if (compiled == nullptr || length < 0 || (text == nullptr && length > 0))
    return vek::status_bad_request;
  path_expression *e = nullptr;
  vek::status_t status = compile_path_expression(
      session::current(), std::string_view(text ? text : "", static_cast<size_t>(length)), &e);
  if (vek::status_failed(status)) return status;
  *compiled = e;
  return vek::status_ok;
}
HK_SERVICE(host_path_expr_compile);

vek::status_t host_expr_text(void *, void *pool_handle, void *expression, int32_t limit, int32_t,
                             int32_t *length, const char **text, void *, void *, void *) {
  if (expression == nullptr || length == nullptr || text == nullptr) return vek::status_bad_request;
  std::string_view source = expression_text(*static_cast<where_expression *>(expression));
  // A negative limit means no limit. The limit counts the text without its terminating NUL: 10
  // characters pass a limit of 10, though 11 bytes are then allocated. On failure the inserts
  // carry the actual size and the limit, and the outputs stay untouched.
  if (limit >= 0 && source.size() > static_cast<size_t>(limit)) {
    session::current().inserts().set({std::to_string(source.size()), std::to_string(limit)});
    return status_expression_text_too_long;
  }
  // The copy lives in the caller's pool, or in the session's default pool when no handle is given.
  pool *p = pool_handle ? static_cast<pool *>(pool_handle) : &session::current().default_pool();
  auto copy = static_cast<char *>(p->allocate(static_cast<int64_t>(source.size() + 1), 0));
  if (copy == nullptr) return vek::status_out_of_memory;
  std::memcpy(copy, source.data(), source.size());
  copy[source.size()] = 0;
  *text = copy;
  *length = static_cast<int32_t>(source.size());
  return vek::status_ok;
}
HK_SERVICE(host_expr_text);

}  // namespace hk
