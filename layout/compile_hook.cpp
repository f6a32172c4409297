/*
 * Method 522: the compile hook.  It hands the template compiler the
 * layout language's parse tables through a callback handle in word 3 of
 * the instance data, then lets the parent template class compile; the
 * compiler calls method 262 at the grammar's action markers.
 */
#include <cstring>

#include "frame/dispatch.h"
#include "frame/globals.h"
#include "host/services.h"
#include "layout/build_state.h"
#include "layout/instance.h"
#include "layout/layout_ids.h"
#include "layout/layout_methods.h"
#include "layout/method_trace.h"
#include "layout/parse_tables.h"
#include "script/host_pool.h"

namespace vek {

namespace {

constexpr uint32_t descriptor_block_flags = 0x2004;
constexpr int32_t provider_failure_code = 1016;

}  // namespace

const parse_table_descriptor *parse_table_provider(void *, void *, void *) {
  auto descriptor = static_cast<parse_table_descriptor *>(pool_allocate(
      host_word(hv_layout_pool), sizeof(parse_table_descriptor), descriptor_block_flags));
  if (descriptor == nullptr) {
    host_alloc_failure(provider_failure_code, 0);
    return nullptr;
  }
  std::memcpy(static_cast<void *>(descriptor), &layout_parse_tables, sizeof *descriptor);
  return descriptor;
}

status_t layout_compile(void *object, method_binding *binding, int64_t, int64_t count,
                        host_arg_item *items) {
  layout_instance &layout = *layout_data(object, binding);
  method_trace trace(layout.parent, binding, layout_method_compile);
  status_t status = host_make_callback(reinterpret_cast<void *>(&parse_table_provider),
                                       &layout.parent.provider, object_pool_environment(object),
                                       vek_module_handle);
  if (status_failed(status)) return status;
  /* A compile builds the trees anew. */
  forget_layout_trees(layout);
  return kernel_call_parent(object, binding, layout_method_compile, static_cast<int32_t>(count),
                            items);
}

}  // namespace vek
