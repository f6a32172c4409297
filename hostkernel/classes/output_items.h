/*
 * Reading the arguments of the output layer's methods.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_OUTPUT_ITEMS_H
#define VEK_HOSTKERNEL_CLASSES_OUTPUT_ITEMS_H

#include <cstdint>
#include <string_view>

#include "host/item.h"

namespace hk {

inline bool item_is_text(const vek::host_arg_item &item) {
  return vek::item_type_canonical(item.type) == vek::item_type_text;
}

/* The text of a text item; empty for anything else. */
inline std::string_view item_view(const vek::host_arg_item &item) {
  if (!item_is_text(item) || item.pointer == nullptr) return {};
  return {static_cast<const char *>(item.pointer), item.value.counted.length};
}

/* The whole number an integer item holds; false for other items. */
inline bool item_whole_number(const vek::host_arg_item &item, int64_t *out) {
  switch (vek::item_type_canonical(item.type)) {
    case vek::item_type_char: *out = item.value.bytes[0]; return true;
    case vek::item_type_short: *out = item.value.s; return true;
    case vek::item_type_int: *out = item.value.i; return true;
    case vek::item_type_uint:
    case vek::item_type_uint_number: *out = item.value.u; return true;
    case vek::item_type_ushort: *out = item.value.us; return true;
    default: return false;
  }
}

}  // namespace hk

#endif
