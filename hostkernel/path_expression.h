/*
 * Path expressions: the language that selects document entries by path.
 *
 *   selection   = group
 *   group       = "(" alternative { "|" alternative } ")"
 *   alternative = "(" "_path_" "?" TEXT ")" | group
 *
 * TEXT is quoted with "'", a quote inside doubled; blanks between the
 * pieces are free.  "(( _path_ ? 'X' ))" is a group of one alternative.
 * An entry is selected when its path equals one of the texts, "." and "\"
 * alike and without regard to case; the text '' selects every entry.
 *
 * A compiled expression starts with a where_expression record holding its
 * text, so that the text of either kind is read the same way.
 */
#ifndef VEK_HOSTKERNEL_PATH_EXPRESSION_H
#define VEK_HOSTKERNEL_PATH_EXPRESSION_H

#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"
#include "hostkernel/where_expression.h"

namespace hk {

class session;

constexpr vek::status_t status_path_expression_syntax = vek::status_code(0x800010A4u);
constexpr vek::status_t status_expression_text_too_long = vek::status_code(0x800010A5u);

/* where_expression::reserved of a compiled path expression. */
constexpr int32_t path_expression_tag = 0x50415448;

struct path_expression {
  where_expression head;             /* head.text is text.data() */
  std::string text;
  std::vector<std::string> paths;    /* the unquoted texts, in order */
};

/* Parses text: true with the paths, or false with the 1-based position of
 * the first character that does not fit and what was expected there. */
bool parse_path_expression(std::string_view text, std::vector<std::string> *paths,
                           size_t *position, std::string *expected);

/* Compiles text into an expression the session keeps until it ends. */
vek::status_t compile_path_expression(session &s, std::string_view text, path_expression **out);
/* The expression compiled last in the session, or null. */
const path_expression *last_path_expression(session &s);

}  // namespace hk

#endif
