/*
 * The document manager's code reader.  The input is a replay code.  A code
 * it takes is exactly "PROC DOCUMENT name=NAME; REPLAY \PATH;run;quit;"
 * rebuilt from what it read, NAME one or two levels of name characters and
 * PATH split into as many elements as it has separators outside quotes
 * plus one; a code it refuses names a position inside the code or just
 * past its end.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "hostkernel/classes/replay_code.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view code) {
  vekfuzz::fault("replay code", what, "code", code);
}

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/* Elements of a path as written: separators outside quotes, plus one. */
size_t element_count(std::string_view path) {
  if (path.empty()) return 0;
  size_t count = 1;
  char quote = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (quote) {
      if (c == quote) {
        if (i + 1 < path.size() && path[i + 1] == quote) ++i;
        else quote = 0;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '.' || c == '\\') {
      ++count;
    }
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view code(reinterpret_cast<const char *>(data), size);
  hk::replay_request r;
  hk::replay_code_error e;
  if (!hk::read_replay_code(code, &r, &e)) {
    if (e.position < 1 || e.position > code.size() + 1) fault("a refusal names no position of the code", code);
    return 0;
  }
  if ("PROC DOCUMENT name=" + r.document + "; REPLAY \\" + r.path + ";run;quit;" != code)
    fault("a code taken is not the one statement rebuilt", code);
  size_t dots = 0;
  for (char c : r.document) {
    if (c == '.') ++dots;
    else if (!name_char(c)) fault("a document name holds a character that is no name character", code);
  }
  if (r.document.empty() || dots > 1) fault("a document name is not one or two levels", code);
  if (r.elements.size() != element_count(r.path)) fault("a path's elements are miscounted", code);
  if (r.number < 0 || r.number > 1'000'000'000) fault("an entry number is out of range", code);
  return 0;
}
