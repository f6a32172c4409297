/*
 * The stand-in's host functions: each with its descriptor (argument counts,
 * flags, argument kinds) and its entry (host/format.h).
 *
 *   ABS(n)  SQRT(n)  MOD(n, d)  ROUND(n [, unit])
 *   MAX(n, ...)  MIN(n, ...)  SUM(n, ...)    missing values are left out
 *   SUMPROD(x1, y1, ...)                     an even count: sum of x*y
 *   LENGTH(c)                                without trailing blanks
 *   FIRSTDIGIT(c)                            position of the first digit, 0 for none
 *   UPCASE(c)  LOWCASE(c)  SUBSTR(c, position [, length])
 *   CONCAT(c, ...)                           nil arguments are empty texts
 *   JOIN(separator, c, ...)                  kinds carry bit 4
 *   TRANSLATE(c, to1, from1, ...)            an odd count
 *   SLEEP(n)                                 refused to scripts
 *
 * SQRT and LENGTH receive their first argument's value, FIRSTDIGIT its
 * text pointer, in place of the argument block.  A function id is the
 * table index plus one.
 */
#ifndef VEK_HOSTKERNEL_FORMATS_FUNCTION_TABLE_H
#define VEK_HOSTKERNEL_FORMATS_FUNCTION_TABLE_H

#include <cstdint>
#include <string_view>

#include "host/format.h"

namespace hk::formats {

struct function_definition {
  const char *name;
  vek::function_descriptor descriptor;
  vek::host_function *entry;
};

/* By name without regard to case, or null. */
const function_definition *find_function(std::string_view name);
uint32_t function_id(const function_definition *f);
const function_definition *function_of_id(uint32_t id);

}  // namespace hk::formats

#endif
