/*
 * A template's symbol table (word 14 of its instance data): the variables
 * its source declares and the names every template knows (_title1_ to
 * _title10_, _footnote1_ to _footnote10_, _byline_), matched without regard
 * to case.  host_symbol_lookup answers a name's key: a host string that
 * stays valid as long as the table.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_TEMPLATE_SYMBOL_TABLE_H
#define VEK_HOSTKERNEL_CLASSES_TEMPLATE_SYMBOL_TABLE_H

#include <cstdint>
#include <deque>
#include <string_view>

#include "hostkernel/host_strings.h"

namespace hk {

class symbol_table {
 public:
  static constexpr uint64_t table_tag = 0x4C4F424D59534B56ull;  /* "VKSYMBOL" */

  symbol_table();
  /* The table behind a handle, or null. */
  static symbol_table *of(void *handle);

  /* Adds a declared name (a name already there keeps its key). */
  void declare(std::string_view name);
  /* Drops the declared names; the names every template knows stay. */
  void reset();
  const host_string *lookup(std::string_view name) const;

 private:
  [[maybe_unused]] uint64_t tag_ = table_tag;
  std::deque<owned_host_string> names_;
  size_t known_ = 0;
};

}  // namespace hk

#endif
