#include "script/lib/word_lookup.h"

#include <algorithm>
#include <cstring>

#include "frame/kernel_text.h"
#include "host/services.h"
#include "lauxlib.h"

namespace vek {

namespace {

/* Bytes of an unknown word that its message shows. */
constexpr int32_t shown_word_bytes = 32;

}  // namespace

trimmed_word trim_word(const char *text, size_t length) {
  auto field = static_cast<int32_t>(std::min<size_t>(length, INT32_MAX));
  int32_t kept = 0, offset = 0;
  /* Mode 'n' only reports where the word stands; the text is not moved. */
  kernel_justify(const_cast<char *>(text), field, 'n', &kept, &offset);
  return {text + offset, kept};
}

bool word_equals(trimmed_word word, const char *name, int32_t name_length) {
  return word.length == name_length && host_compare_nocase(word.text, name, name_length) == 0;
}

void raise_unknown_word(lua_State *L, const char *format, trimmed_word word) {
  char shown[shown_word_bytes + 1];
  int32_t n = std::min(word.length, shown_word_bytes);
  if (n > 0) std::memcpy(shown, word.text, static_cast<size_t>(n));
  shown[n] = '\0';
  luaL_error(L, format, shown);
  __builtin_unreachable();
}

}  // namespace vek
