/*
 * Format specifications: [$]NAME[w].[d], for example COMMA10.2, $UPCASE8.,
 * DATE9., 8.2 or BEST.  The name is the longest run of letters, digits and
 * '_' (after an optional '$') without its trailing digits, which are the
 * width; the period is required unless the format text is empty; the
 * decimals follow it.  Blanks around the format text do not matter.  A
 * width or decimals above max_field_size is taken as max_field_size, which
 * is more than any format takes and still fits the 16 bits of the parse
 * request's results; the lookup then lowers it to the format's maximum.
 */
#ifndef VEK_HOSTKERNEL_FORMATS_SPEC_PARSE_H
#define VEK_HOSTKERNEL_FORMATS_SPEC_PARSE_H

#include <string>
#include <string_view>

namespace hk::formats {

/* The largest width or decimals a format text gives. */
constexpr int max_field_size = 32767;

struct format_spec {
  std::string name;     /* as written; empty for w.d */
  int width = -1;       /* -1: not given */
  int decimals = -1;    /* -1: not given */
};

/* False when text is no format specification. */
bool parse_spec(std::string_view text, format_spec *parsed);

}  // namespace hk::formats

#endif
