/*
 * WHERE expressions as the template compiler reads them after "(".  An
 * accepted expression ends at a ")" inside the input, and the text before
 * it, read again with its ")" or inside another pair of parentheses, is
 * accepted the same way; a refusal names an offset inside the input.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "hostkernel/where_expression.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view text) {
  vekfuzz::fault("where expression", what, "text", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::string_view text(reinterpret_cast<const char *>(data), size);
  hk::where_scan scan = hk::scan_where_expression(text);
  if (!scan.ok) {
    if (scan.error_offset > size || scan.message.empty()) fault("a refusal names no place", text);
    return 0;
  }
  if (scan.close >= size || text[scan.close] != ')') fault("an expression ends elsewhere than a )", text);
  std::string inner(text.substr(0, scan.close));
  hk::where_scan again = hk::scan_where_expression(inner + ")");
  if (!again.ok || again.close != inner.size()) fault("the accepted text reads differently again", text);
  hk::where_scan nested = hk::scan_where_expression("(" + inner + "))");
  if (!nested.ok || nested.close != inner.size() + 2) fault("the expression in parentheses is refused", text);
  return 0;
}
