/*
 * Rewrites a buffer in place; the break keeps a replaced byte from being matched again by a later
 * pair.
 */
#include "layout/translate_chars.h"

namespace vek {

void translate_chars(char *text, int32_t length, const char *to, const char *from, int32_t count) {
  if (text == nullptr || to == nullptr || from == nullptr) return;
  for (int32_t at = 0; at < length; ++at)
    for (int32_t i = 0; i < count; ++i)
      if (text[at] == from[i]) {
        text[at] = to[i];
        break;
      }
}

}  // namespace vek
