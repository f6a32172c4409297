/*
 * Names in a template's symbol table (hostkernel/classes/template/symbol_table.h).
 */
#include <string_view>

#include "hostkernel/classes/template/symbol_table.h"
#include "hostkernel/service.h"

namespace hk {

void *host_symbol_lookup(void *table, const char *name, int32_t length) {
  symbol_table *symbols = symbol_table::of(table);
  if (symbols == nullptr || name == nullptr || length <= 0) return nullptr;
  return const_cast<host_string *>(symbols->lookup(std::string_view(name, static_cast<size_t>(length))));
}
HK_SERVICE(host_symbol_lookup);

}  // namespace hk
