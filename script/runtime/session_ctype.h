/*
 * session_ctype.h - character classes and case mapping from the session's
 * tables.
 *
 * Forced into the Lua files that classify or case-map characters (the
 * lexer, the number reader, tonumber and the string library) by the
 * per-file table of cmake/LuaRuntime.cmake.  The C library's <ctype.h> is
 * read first, so that its own declarations keep their names; from then on
 * the file's isalpha, toupper, ... read the upper-case, lower-case and
 * class tables of the host vector.  Every name is one table lookup: no host
 * service is called per character.
 *
 * A value outside 0..255 (the lexer's end-of-stream mark, -1) is in no
 * class and maps to itself, as with the C library.
 */
#ifndef VEK_SCRIPT_RUNTIME_SESSION_CTYPE_H
#define VEK_SCRIPT_RUNTIME_SESSION_CTYPE_H

#include <ctype.h>

#include "frame/globals.h"

namespace vek::session_ctype {

inline bool is_byte(int c) { return static_cast<unsigned>(c) < 256u; }

/* The class bits of c (char_class_* of host/host_vector.h). */
inline int classes(int c) { return is_byte(c) ? session_class_table()[c] : 0; }

inline int to_upper(int c) { return is_byte(c) ? session_upper_table()[c] : c; }
inline int to_lower(int c) { return is_byte(c) ? session_lower_table()[c] : c; }

inline constexpr int letter = char_class_upper | char_class_lower;

}  // namespace vek::session_ctype

#define isalpha(c) (vek::session_ctype::classes(c) & vek::session_ctype::letter)
#define isalnum(c) \
  (vek::session_ctype::classes(c) & (vek::session_ctype::letter | vek::char_class_digit))
#define iscntrl(c) (vek::session_ctype::classes(c) & vek::char_class_control)
#define isdigit(c) (vek::session_ctype::classes(c) & vek::char_class_digit)
#define islower(c) (vek::session_ctype::classes(c) & vek::char_class_lower)
#define ispunct(c) (vek::session_ctype::classes(c) & vek::char_class_punct)
#define isspace(c) (vek::session_ctype::classes(c) & vek::char_class_space)
#define isupper(c) (vek::session_ctype::classes(c) & vek::char_class_upper)
#define isxdigit(c) (vek::session_ctype::classes(c) & vek::char_class_xdigit)
#define tolower(c) vek::session_ctype::to_lower(c)
#define toupper(c) vek::session_ctype::to_upper(c)

#endif
