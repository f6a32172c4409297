/*
 * What the encoding and flag lookups share: a word trimmed of the blanks
 * around it, compared with a table's name without regard to case, and the
 * error that names a word no table holds.
 */
#ifndef VEK_SCRIPT_LIB_WORD_LOOKUP_H
#define VEK_SCRIPT_LIB_WORD_LOOKUP_H

#include <cstddef>
#include <cstdint>

#include "lua.h"

namespace vek {

struct trimmed_word {
  const char *text;
  int32_t length;
};

/* The text without the blanks (spaces only) before and after it. */
trimmed_word trim_word(const char *text, size_t length);

/* True when the word and the name have one length and equal bytes, case
 * ignored by the host's comparison. */
bool word_equals(trimmed_word word, const char *name, int32_t name_length);

/* Raises format (one %s) with the word cut to its first 32 bytes. */
[[noreturn]] void raise_unknown_word(lua_State *L, const char *format, trimmed_word word);

}  // namespace vek

#endif
