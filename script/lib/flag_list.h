/*
 * Parser flag lists: comma-separated flag names to a 32-bit mask, and a
 * mask back to names.
 */
#ifndef VEK_SCRIPT_LIB_FLAG_LIST_H
#define VEK_SCRIPT_LIB_FLAG_LIST_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/xml.h"

struct lua_State;

namespace vek {

struct flag_row {
  const char *name;
  int32_t length;
  uint32_t mask;
};

inline constexpr uint32_t flag_namespace = xml_flag_namespace;
inline constexpr uint32_t flag_ws_strip = xml_flag_ws_strip;
inline constexpr uint32_t flag_ws_compress = xml_flag_ws_compress;
inline constexpr uint32_t flag_ws_processing = flag_ws_strip | flag_ws_compress;
inline constexpr uint32_t flag_skip_dtd = xml_flag_skip_dtd;

/* Searched in this order. */
inline constexpr flag_row parser_flag_table[] = {
    {"namespace", 9, flag_namespace},
    {"track_path", 10, 0x40000000u},
    {"blank_nulls", 11, 0x20000000u},
    {"escape_cc", 9, 0x10000000u},
    {"check_for_ns", 12, 0x08000000u},
    {"ws_strip", 8, flag_ws_strip},
    {"ws_compress", 11, flag_ws_compress},
    {"ws_processing", 13, flag_ws_processing},
    {"allow_concat", 12, 0x01000000u},
    {"allow_trash", 11, 0x00800000u},
    {"skip_dtd", 8, flag_skip_dtd},
    {"be_like_pxml", 12, 0x00200000u},
    {"ser_no_enc", 10, 0x00000200u},
    {"ser_no_decl", 11, 0x00000100u},
};
static_assert(sizeof(parser_flag_table) / sizeof(flag_row) == 14);

/* The mask of a flag list: 0 for a null or empty text; empty segments are
 * skipped, each other is trimmed and must name a flag (case ignored), else
 * the script error "unknown flag \"NAME\"" is raised. */
uint32_t flag_list_parse(lua_State *L, const char *text, size_t length);

/* The names of a mask, comma-separated: ws_processing first when both of
 * its bits are set, then every row whose mask the rest holds. */
std::string flag_list_names(uint32_t flags);

}  // namespace vek

#endif
