/*
 * A compiled selection (WHERE) expression as the stand-in keeps it: its
 * text, in one block of the pool it was made in (it goes with the pool).
 * Compiling keeps the text; the stored form of an expression is its text.
 *
 * The expression language is small and closed:
 *   expression = term { "or" term }
 *   term       = factor { "and" factor }
 *   factor     = "not" factor | "(" expression ")" | name op literal
 *   op         = "=" | "^=" | "<" | ">" | "<=" | ">=" |
 *                "eq" | "ne" | "lt" | "gt" | "le" | "ge"
 *   literal    = a quoted string ('...' or "...", a doubled quote for one)
 *              | a number (digits, an optional sign, point and exponent)
 * Words (names, and, or, not and the lettered operators) match without
 * regard to case.
 */
#ifndef VEK_HOSTKERNEL_WHERE_EXPRESSION_H
#define VEK_HOSTKERNEL_WHERE_EXPRESSION_H

#include <cstdint>
#include <string>
#include <string_view>

namespace hk {

struct pool;

struct where_expression {
  const char *text;       /* follows the record in its block */
  int32_t length;
  int32_t reserved;
};

/* Where a WHERE expression that follows an opening "(" ends. */
struct where_scan {
  bool ok = false;
  size_t close = 0;            /* ok: offset of the closing ")" */
  size_t error_offset = 0;     /* not ok: where the expression goes wrong */
  std::string message;
};

/* Reads an expression and its closing ")" from text (the text just after
 * the opening "("). */
where_scan scan_where_expression(std::string_view text);

/* Whether a whole text is one expression (as stored, without the
 * parentheses around it). */
bool valid_where_expression(std::string_view text);

/* An expression of a text, or null when the pool has no room. */
where_expression *compile_where_expression(pool &p, std::string_view text);

inline std::string_view expression_text(const where_expression &e) {
  return std::string_view(e.text, static_cast<size_t>(e.length));
}

}  // namespace hk

#endif
