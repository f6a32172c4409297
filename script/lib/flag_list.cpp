#include "script/lib/flag_list.h"

#include "script/lib/word_lookup.h"

namespace vek {

uint32_t flag_list_parse(lua_State *L, const char *text, size_t length) {
  if (text == nullptr || length < 1) return 0;
  uint32_t mask = 0;
  size_t start = 0;
  while (start < length) {
    size_t end = start;
    while (end < length && text[end] != ',') ++end;
    if (end > start) {
      trimmed_word word = trim_word(text + start, end - start);
      const flag_row *found = nullptr;
      for (const flag_row &row : parser_flag_table)
        if (word_equals(word, row.name, row.length)) {
          found = &row;
          break;
        }
      if (found == nullptr) raise_unknown_word(L, "unknown flag \"%s\"", word);
      mask |= found->mask;
    }
    start = end + 1;
  }
  return mask;
}

std::string flag_list_names(uint32_t flags) {
  std::string names;
  auto add = [&names](const char *name) {
    if (!names.empty()) names += ',';
    names += name;
  };
  if ((flags & flag_ws_processing) == flag_ws_processing) {
    add("ws_processing");
    flags &= ~flag_ws_processing;
  }
  for (const flag_row &row : parser_flag_table)
    if ((flags & row.mask) == row.mask) add(row.name);
  return names;
}

}  // namespace vek
