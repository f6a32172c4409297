/*
 * encoding_id_from_name: the session names first, with their ids read from
 * the national-language record now, then the fixed table.
 */
#include "script/lib/encoding_names.h"

#include <cstring>

#include "frame/globals.h"
#include "script/lib/word_lookup.h"

namespace vek {

namespace {

struct session_name {
  const char *name;
  int32_t length;
  size_t nls_offset;   /* 0: the id is always 0 */
};

constexpr session_name session_names[] = {
    {"u_session_ce", 12, nls_session_encoding},
    {"u_external_ce", 13, nls_external_encoding},
    {"u_real_session_ce", 17, nls_real_session_encoding},
    {"u_real_external_ce", 18, nls_real_external_encoding},
    {"u_compiler_ce", 13, nls_compiler_encoding},
    {"u_default_ce", 12, 0},
};

uint32_t nls_id(size_t offset) {
  if (offset == 0) return 0;
  uint32_t id = 0;
  std::memcpy(&id, static_cast<const uint8_t *>(host_word(hv_nls)) + offset, sizeof id);
  return id;
}

}  // namespace

uint32_t encoding_id_from_name(lua_State *L, const char *name, size_t length) {
  if (name == nullptr) return 0;
  trimmed_word word = trim_word(name, length);
  for (const session_name &row : session_names)
    if (word_equals(word, row.name, row.length)) return nls_id(row.nls_offset);
  for (const encoding_name_row &row : encoding_name_table)
    if (word_equals(word, row.name, row.length)) return row.id;
  raise_unknown_word(L, "unknown encoding \"%s\"", word);
}

}  // namespace vek
