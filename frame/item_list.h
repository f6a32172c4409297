/*
 * Reading item lists.  An item with id 174 (attr_continuation) and type 28
 * ends the array it stands in; the list goes on in the array it points to,
 * with the count it carries, and may chain again.  Every reader of a list
 * walks it through item_walk.
 */
#ifndef VEK_FRAME_ITEM_LIST_H
#define VEK_FRAME_ITEM_LIST_H

#include <cstdint>

#include "host/ids.h"
#include "host/item.h"

namespace vek {

inline bool item_is_continuation(const host_arg_item &item) {
  return item.id == attr_continuation && item.type == item_type_list;
}

inline int32_t item_text_length(const host_arg_item &item) { return item.value.counted.length; }
inline const char *item_text_pointer(const host_arg_item &item) {
  return static_cast<const char *>(item.pointer);
}
inline bool item_boolean(const host_arg_item &item) { return item.value.counted.boolean != 0; }

/* The text of a method's first item when it is a text; null and 0 else. */
inline void leading_text(const host_arg_item *items, int64_t count, const char **text,
                         int32_t *length) {
  bool is_text = count >= 1 && items && item_type_canonical(items[0].type) == item_type_text;
  *text = is_text ? item_text_pointer(items[0]) : nullptr;
  *length = is_text ? item_text_length(items[0]) : 0;
}

/* A forward walk over a list and its continuations. */
class item_walk {
 public:
  /* At most this many continuations are followed: a cycle ends the walk. */
  static constexpr int32_t max_continuations = 1 << 16;

  item_walk(host_arg_item *items, int32_t count) : items_(items), count_(items ? count : 0) {}

  /* The next item that is not a continuation, or null at the end. */
  host_arg_item *next() {
    while (index_ < count_) {
      host_arg_item *item = &items_[index_++];
      if (!item_is_continuation(*item)) return item;
      if (++hops_ > max_continuations) break;
      items_ = static_cast<host_arg_item *>(item->pointer);
      count_ = items_ ? item->value.counted.length : 0;
      index_ = 0;
    }
    count_ = index_ = 0;
    return nullptr;
  }

 private:
  host_arg_item *items_;
  int32_t count_;
  int32_t index_ = 0;
  int32_t hops_ = 0;
};

/* Calls fn(item) for every item of the list, continuations followed. */
template <typename Fn>
void for_each_item(host_arg_item *items, int32_t count, Fn &&fn) {
  item_walk walk(items, count);
  while (host_arg_item *item = walk.next()) fn(*item);
}

/* The first item with the id, or null. */
inline host_arg_item *find_item(host_arg_item *items, int32_t count, uint16_t id) {
  item_walk walk(items, count);
  while (host_arg_item *item = walk.next())
    if (item->id == id) return item;
  return nullptr;
}

}  // namespace vek

#endif
