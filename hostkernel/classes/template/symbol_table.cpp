#include "hostkernel/classes/template/symbol_table.h"

#include <strings.h>

#include <string>

namespace hk {

symbol_table::symbol_table() {
  for (int i = 1; i <= 10; ++i) names_.emplace_back().assign("_title" + std::to_string(i) + "_");
  for (int i = 1; i <= 10; ++i) names_.emplace_back().assign("_footnote" + std::to_string(i) + "_");
  names_.emplace_back().assign("_byline_");
  known_ = names_.size();
}

symbol_table *symbol_table::of(void *handle) {
  if (handle == nullptr || *static_cast<const uint64_t *>(handle) != table_tag) return nullptr;
  return static_cast<symbol_table *>(handle);
}

void symbol_table::declare(std::string_view name) {
  if (lookup(name) == nullptr) names_.emplace_back().assign(name);
}

void symbol_table::reset() {
  while (names_.size() > known_) names_.pop_back();
}

const host_string *symbol_table::lookup(std::string_view name) const {
  for (const owned_host_string &entry : names_)
    if (entry.text.size() == name.size() &&
        strncasecmp(entry.text.data(), name.data(), name.size()) == 0)
      return &entry.record;
  return nullptr;
}

}  // namespace hk
