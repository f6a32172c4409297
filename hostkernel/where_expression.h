/*
 * A compiled selection (WHERE) expression as the stand-in keeps it: its
 * text, in one block of the pool it was made in (it goes with the pool).
 * Compiling keeps the text; the stored form of an expression is its text.
 */
#ifndef VEK_HOSTKERNEL_WHERE_EXPRESSION_H
#define VEK_HOSTKERNEL_WHERE_EXPRESSION_H

#include <cstdint>
#include <string_view>

namespace hk {

struct pool;

struct where_expression {
  const char *text;       /* follows the record in its block */
  int32_t length;
  int32_t reserved;
};

/* An expression of a text, or null when the pool has no room. */
where_expression *compile_where_expression(pool &p, std::string_view text);

inline std::string_view expression_text(const where_expression &e) {
  return std::string_view(e.text, static_cast<size_t>(e.length));
}

}  // namespace hk

#endif
