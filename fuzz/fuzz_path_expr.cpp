/*
 * The path-expression compiler of entry selections.  The input is a
 * selection text.  A text it takes gives paths that, written again as
 * "( _path_ ? 'P' )" alternatives of one group with their quotes doubled,
 * are taken again with the same paths; a text it refuses names a position
 * inside the text or just past its end.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fault.h"
#include "hostkernel/path_expression.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view text) {
  vekfuzz::fault("path expression", what, "text", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view text(reinterpret_cast<const char *>(data), size);
  std::vector<std::string> paths;
  size_t position = 0;
  std::string expected;
  if (!hk::parse_path_expression(text, &paths, &position, &expected)) {
    if (position < 1 || position > text.size() + 1 || expected.empty())
      fault("a refusal names no position of the text", text);
    return 0;
  }
  if (paths.empty()) fault("a text taken selects nothing", text);
  std::string again = "(";
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) again += " | ";
    again += "( _path_ ? '";
    for (char c : paths[i]) {
      again += c;
      if (c == '\'') again += '\'';
    }
    again += "' )";
  }
  again += ")";
  std::vector<std::string> reread;
  if (!hk::parse_path_expression(again, &reread, &position, &expected) || reread != paths)
    fault("the paths written again do not read back", text);
  return 0;
}
