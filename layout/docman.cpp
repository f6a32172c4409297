/*
 * Finds or creates the document manager of an output context and breaks the tie when the pool it
 * was made in is destroyed. Each context carries a link cell, and the manager holds the head of a
 * chain through the cells that point to it. docman_get adds a cell to the chain;
 * docman_pool_destroyed, registered on the pool, empties the chain and then ends the manager.
 */
#include "layout/docman.h"

#include "frame/dispatch.h"
#include "frame/globals.h"
#include "host/ids.h"
#include "host/services.h"
#include "layout/docman_link.h"

namespace vek {

namespace {

constexpr char docman_pool_name[] = "__QEL_DOCMAN";
// Must equal the length of the name above, without its terminating zero.
constexpr int32_t docman_pool_name_length = 12;
constexpr int32_t docman_pool_initial = 0x1800;
constexpr int32_t docman_pool_increment = 0x4000;
constexpr uint16_t attr_pool_destroyed = 1975;
/* Word 4 of an environment handle: its session. */
constexpr size_t environment_session_word = 4;

// Reads the manager as an array of pointers. The result is a reference, so assigning to it changes
// the head stored in the manager.
docman_link *&chain_head(void *manager) {
  return reinterpret_cast<docman_link **>(manager)[docman_chain_word];
}

}  // namespace

status_t docman_get(void *object, void **manager_out) {
  output_delivery_context *context = host_output_context(object, manager_out);
  if (context == nullptr || context->output == nullptr) return status_no_delivery_context;
  docman_link &cell = context->link;
  // Later calls for the same context stop here, without another pool lookup or registration.
  if (cell.manager != nullptr) {
    *manager_out = cell.manager;
    return status_ok;
  }

  void *environment = object_pool_environment(context->output);
  void *session = static_cast<void **>(environment)[environment_session_word];
  void *pool = nullptr;
  status_t status = host_named_pool(session, environment, docman_pool_name,
                                    docman_pool_name_length, 0, docman_pool_initial,
                                    docman_pool_increment, &pool);
  if (status_failed(status)) return status;
  void *handle = nullptr;
  host_make_callback(reinterpret_cast<void *>(&docman_pool_destroyed), &handle, pool,
                     vek_module_handle);
  void *registration = nullptr;
  status = host_pool_on_destroy(pool, &registration, 0, handle);
  if (status_failed(status)) return status;

  static const char family[] = "qel", klass[] = "doc_manager";
  host_arg_item items[4] = {
      item_text(attr_family, family, 3), item_text(attr_class, klass, 11),
      item_object(attr_out, nullptr), item_pointer(attr_environment, pool)};
  status = kernel_call_method(class_manager_long(context->output), nullptr, method_create_object,
                              4, items);
  if (status_failed(status)) return status;
  // Index 2 is the attr_out item above, so the order of the items matters here.
  void *manager = items[2].value.ptr;
  // The new cell takes over the old head before it becomes the head itself; the other way round,
  // the rest of the chain would be lost.
  cell.next = chain_head(manager);
  chain_head(manager) = &cell;
  cell.manager = manager;
  *manager_out = manager;
  return status;
}

void docman_pool_destroyed(void *pool, void *registration, void *environment) {
  output_delivery_context *context =
      host_callback_output_context(nullptr, pool, registration, environment);
  if (context == nullptr || context->link.manager == nullptr) return;
  void *manager = context->link.manager;
  /* Every context linked to this manager loses it, not only the one named. */
  for (docman_link *cell = chain_head(manager); cell != nullptr;) {
    // Read first, because the cell's own next is cleared below.
    docman_link *next = cell->next;
    cell->manager = nullptr;
    cell->next = nullptr;
    cell = next;
  }
  chain_head(manager) = nullptr;
  context->link.manager = nullptr;
  host_arg_item ending = item_boolean(attr_pool_destroyed, true);
  // Called last, when the links are already cleared, so code run by this call does not find the
  // ending manager through them.
  object_call_fixed(manager, method_term, 1, &ending);
}

}  // namespace vek
