/*
 * The actions that talk to the compiler's scanner: path mode (action 14),
 * WHERE expressions (26) and integer option values.
 */
#include <charconv>
#include <cmath>

#include "layout/layout_status.h"
#include "layout/node_items.h"
#include "layout/reduce_call.h"

namespace vek {

status_t scan_integer(reduce_call &c, int32_t *value) {
  std::string_view text = c.token_text();
  double number = NAN;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || std::isnan(number) ||
      number >= 2147483648.0 || number <= -2147483649.0)
    return layout_refuse(status_not_an_integer, text);
  *value = static_cast<int32_t>(std::trunc(number));
  return status_ok;
}

void *scanner_token_record(void *) { return nullptr; }

status_t reduce_path_mode(reduce_call &) { return status_ok; }

status_t reduce_where(reduce_call &) { return status_ok; }

}  // namespace vek
