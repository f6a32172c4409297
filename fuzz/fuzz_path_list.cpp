/*
 * Fileref and libref path lists, "('a' "b")" with blanks or commas
 * between.  Any text is accepted or refused without fault; an accepted
 * list holds at least one path, none of them empty.  Its paths, written
 * back as a list (in single quotes, then in double quotes with commas,
 * quotes inside doubled), read again as the same paths.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fault.h"
#include "hostkernel/files.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view text) {
  vekfuzz::fault("path list", what, "text", text);
}

std::string quoted(const std::string &path, char quote) {
  std::string out(1, quote);
  for (char c : path) {
    out.push_back(c);
    if (c == quote) out.push_back(quote);
  }
  out.push_back(quote);
  return out;
}

std::string render(const std::vector<std::string> &paths, char quote, const char *between) {
  std::string out = "(";
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) out += between;
    out += quoted(paths[i], quote);
  }
  return out + ")";
}

void check_again(const std::vector<std::string> &paths, const std::string &text) {
  std::vector<std::string> again{"left over"};
  if (!hk::parse_path_list(text, &again)) fault("a rendered list is refused", text);
  if (again != paths) fault("a rendered list reads as other paths", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  std::vector<std::string> paths{"left over"};
  if (!hk::parse_path_list(text, &paths)) return 0;
  if (paths.empty()) fault("an accepted list holds no path", text);
  for (const std::string &path : paths) {
    if (path.empty()) fault("an accepted list holds an empty path", text);
    if (path.size() > text.size()) fault("a path is longer than the list", text);
  }
  check_again(paths, render(paths, '\'', " "));
  check_again(paths, render(paths, '"', ", "));
  check_again(paths, " " + render(paths, '\'', "\t,") + "\t");
  return 0;
}
