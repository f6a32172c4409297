/*
 * Message services: inserts for the next failure.
 */
#include <cstdarg>
#include <string>
#include <vector>

#include "hostkernel/service.h"
#include "hostkernel/session.h"

namespace hk {

/* Inserts are (text, length) pairs; at most 16 are kept. */
vek::status_t host_set_message_inserts(int32_t count, ...) {
  if (count < 0 || count > 16) return vek::status_code(0x80008009u);
  std::vector<std::string> texts;
  va_list args;
  va_start(args, count);
  for (int32_t i = 0; i < count; ++i) {
    const char *text = va_arg(args, const char *);
    int64_t length = va_arg(args, int64_t);
    /* A length passed as a 32-bit int leaves the upper half unspecified. */
    length = static_cast<int32_t>(length);
    if (text == nullptr || length < 0) length = 0;
    texts.emplace_back(text ? text : "", static_cast<size_t>(length));
  }
  va_end(args);
  session::current().inserts().set(std::move(texts));
  return vek::status_ok;
}
HK_SERVICE(host_set_message_inserts);

}  // namespace hk
