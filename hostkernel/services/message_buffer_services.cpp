/*
 * A catalogued message's text into a caller's buffer: the line that
 * host_log_catalogue_message would write, without writing it.
 */
#include <cstdarg>
#include <string>
#include <vector>

#include "hostkernel/formatter.h"
#include "hostkernel/messages.h"
#include "hostkernel/service.h"

namespace hk {

int32_t host_format_message_to_buffer(void *env, char *buffer, int32_t capacity, int32_t catalogue,
                                      int32_t number, int32_t count, ...) {
  if (buffer == nullptr || capacity <= 0 || count < 0 || count > 32) return 0;
  std::vector<std::string> inserts;
  va_list args;
  va_start(args, count);
  for (int32_t i = 0; i < count; ++i) {
    /* A length travels in a 64-bit slot whose upper half a 32-bit caller
     * leaves unspecified. */
    auto length = static_cast<int32_t>(va_arg(args, int64_t));
    const char *text = va_arg(args, const char *);
    if (text == nullptr || length < 0) length = 0;
    inserts.emplace_back(text ? text : "", static_cast<size_t>(length));
  }
  va_end(args);
  const char *text = catalogue_text(catalogue, number);
  if (text == nullptr) return 0;
  return copy_to_buffer(fill_inserts(text, inserts), buffer, capacity);
}
HK_SERVICE(host_format_message_to_buffer);

}  // namespace hk
