/*
 * Finds a method's entry and calls its function with the binding stored beside it, either through
 * the hash chains of a class and its parents or through a class's fixed pairs. Parent calls start
 * from the binding's parent and choose between the two by id; construction is such a parent call.
 * A failed lookup returns status_no_such_method.
 */
#include "frame/dispatch.h"

#include "host/item.h"

namespace vek {

/* The first hash entry with id along the chain from klass, or null. */
const method_hash_entry *find_method(const class_record *klass, uint32_t id) {
  for (; klass != nullptr; klass = klass->parent) {
    if (klass->buckets == nullptr) continue;
    // The mask picks the bucket: with mask 7, id 10 falls into bucket 2.
    int32_t index = klass->hash_mask & static_cast<int32_t>(id);
    for (const method_hash_entry *e = klass->buckets[index]; e != nullptr; e = e->next)
      if (e->id == id) return e;
  }
  return nullptr;
}

status_t kernel_call_method(void *object, class_record *start, uint32_t id, int32_t count,
                            host_arg_item *items) {
  const method_hash_entry *e = find_method(start ? start : object_class(object), id);
  if (e == nullptr) return status_no_such_method;
  return e->entry->function(object, e->binding, static_cast<int64_t>(e->entry->id),
                            static_cast<int64_t>(count), items);
}

status_t kernel_call_fixed(void *object, class_record *klass, uint32_t id, int32_t count,
                           host_arg_item *items) {
  if (klass == nullptr || id < fixed_method_first || id > fixed_method_last)
    return status_no_such_method;
  // Only klass itself is consulted here; an empty pair does not lead on to its parent.
  const method_pair &pair = class_fixed_pair(klass, id);
  if (pair.entry == nullptr) return status_no_such_method;
  return pair.entry->function(object, pair.binding, static_cast<int64_t>(id),
                              static_cast<int64_t>(count), items);
}

status_t kernel_call_parent(void *object, const method_binding *binding, uint32_t id,
                            int32_t count, host_arg_item *items) {
  // Starting at the object's own class instead could find the calling method again and recurse
  // without end.
  if (binding->parent == nullptr) return status_no_such_method;
  if (id >= fixed_method_first && id <= fixed_method_last)
    return kernel_call_fixed(object, binding->parent, id, count, items);
  return kernel_call_method(object, binding->parent, id, count, items);
}

status_t parent_construct(void *context, const method_binding *binding, int64_t count,
                          host_arg_item *items) {
  // The first item is overwritten, so items must have room for at least one.
  items[0] = item_object(0, nullptr);
  return kernel_call_parent(context, binding, method_new, static_cast<int32_t>(count), items);
}

}  // namespace vek
