/*
 * Walks from a style to its parents by asking each style object for the key, until a style
 * answers, the walk comes back to a style already visited, or a call fails.
 */
#include "layout/style_lookup.h"

#include <algorithm>
#include <vector>

#include "frame/dispatch.h"
#include "host/ids.h"

namespace vek {

namespace {

constexpr char parent_key[] = "^P_S_T^";

}  // namespace

host_arg_item style_value_lookup(void *style, void *key, bool follow_parents) {
  std::vector<void *> seen;
  while (style != nullptr && std::find(seen.begin(), seen.end(), style) == seen.end()) {
    seen.push_back(style);
    host_arg_item find[2] = {item_address(0, item_type_host_string, key),
                             item_of(0, item_type_list)};
    status_t status = kernel_call_method(style, nullptr, method_find, 2, find);
    // Just a missing key leads on to the parent; other failures end the walk with the zero item.
    if (status_condition(status) == status_condition(status_key_not_found) && follow_parents) {
      // 7 is the length of parent_key. A null parent ends the loop.
      host_arg_item up[2] = {item_text(0, parent_key, 7), item_of(0, 0)};
      if (kernel_call_method(style, nullptr, method_find, 2, up) != status_ok) break;
      style = up[1].value.ptr;
      continue;
    }
    if (status != status_ok) break;
    if (find[1].type != item_type_list) return find[1];
    if (find[1].value.counted.length == 0 || find[1].pointer == nullptr) break;
    return static_cast<host_arg_item *>(find[1].pointer)[0];
  }
  return host_arg_item{};
}

}  // namespace vek
