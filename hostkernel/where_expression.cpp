#include "hostkernel/where_expression.h"

#include <cstring>

#include "hostkernel/pool.h"

namespace hk {

where_expression *compile_where_expression(pool &p, std::string_view text) {
  auto block = static_cast<char *>(
      p.allocate(static_cast<int64_t>(sizeof(where_expression) + text.size() + 1), pool_flag_zero));
  if (block == nullptr) return nullptr;
  auto e = reinterpret_cast<where_expression *>(block);
  char *copy = block + sizeof(where_expression);
  std::memcpy(copy, text.data(), text.size());
  e->text = copy;
  e->length = static_cast<int32_t>(text.size());
  return e;
}

}  // namespace hk
