/*
 * Calling methods of host objects: by id through the class chain, or through
 * the fixed pairs of methods 1 to 6.
 */
#ifndef VEK_FRAME_DISPATCH_H
#define VEK_FRAME_DISPATCH_H

#include <cstdint>

#include "host/ids.h"
#include "host/object.h"

namespace vek {

/*
 * Calls method id on object.  The search starts at start (the object's own
 * class when 0) and walks each class's hash chain, then its parent; the
 * first entry with the id is called.  No entry: status_no_such_method.
 */
status_t kernel_call_method(void *object, class_record *start, uint32_t id, int32_t count,
                            host_arg_item *items);

/* The entry that a call of method id would reach, searching from klass
 * along its parents (its binding's installer is the class whose instance
 * data the method reads), or null when no class of the chain has it. */
const method_hash_entry *find_method(const class_record *klass, uint32_t id);

/* Calls fixed method id (1 to 6) of klass on object. */
status_t kernel_call_fixed(void *object, class_record *klass, uint32_t id, int32_t count,
                           host_arg_item *items);

/* The class record of an object (its word 0). */
inline class_record *object_class(void *object) {
  return static_cast<host_object *>(object)->klass;
}

/* Fixed method id of the object's own class. */
inline status_t object_call_fixed(void *object, uint32_t id, int32_t count, host_arg_item *items) {
  return kernel_call_fixed(object, object_class(object), id, count, items);
}

/* Ends an object through its own class's method 4. */
inline status_t object_term(void *object) {
  return object_call_fixed(object, method_term, 0, nullptr);
}

/* The parent's implementation of a method: fixed pair for 1 to 6, else by id. */
status_t kernel_call_parent(void *object, const method_binding *binding, uint32_t id,
                            int32_t count, host_arg_item *items);

/* A constructor's first step: the parent's method_new, asked for a new
 * object, which it leaves in items[0]. */
status_t parent_construct(void *context, const method_binding *binding, int64_t count,
                          host_arg_item *items);

/* Instance data of the installing class (binding word 0) in object. */
inline void *instance_data(void *object, const method_binding *binding) {
  return static_cast<char *>(object) + binding->installer->instance_offset;
}

/* The class manager along the short chain: word 45 of the class information. */
inline void *class_manager_short(void *object) {
  return object_class(object)->info->class_manager;
}

/* The class manager along the long chain: word 0 four times, then word 45. */
inline void *class_manager_long(void *object) {
  void *record = object;
  for (int step = 0; step < long_chain_steps; ++step) record = *static_cast<void **>(record);
  return static_cast<void **>(record)[class_manager_word];
}

/* The environment of an object's pool: word 5 of the pool in word 2. */
inline void *object_pool_environment(void *object) {
  auto pool = static_cast<void **>(static_cast<host_object *>(object)->pool);
  return pool[pool_environment_word];
}

}  // namespace vek

#endif
