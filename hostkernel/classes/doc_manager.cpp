#include "hostkernel/classes/doc_manager.h"

#include <vector>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "hostkernel/classes/document_store.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/replay_code.h"
#include "hostkernel/output_contexts.h"
#include "hostkernel/objects.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

status_t doc_manager_new(void *context, method_binding *binding, int64_t, int64_t count,
                         host_arg_item *items) {
  if (count < 1 || items == nullptr) return vek::status_bad_request;
  /* The base class makes the object in the pool of item 118. */
  std::vector<host_arg_item> args(items, items + count);
  if (const host_arg_item *in = vek::find_item(items + 1, static_cast<int32_t>(count - 1),
                                               vek::attr_environment);
      in && in->type == vek::item_type_pointer && in->value.ptr) {
    if (!session::current().owns_pool(static_cast<pool *>(in->value.ptr)))
      return vek::status_bad_request;
    args.push_back(vek::item_pointer(vek::attr_pool, in->value.ptr));
  }
  status_t status = vek::kernel_call_parent(context, binding, vek::method_new,
                                            static_cast<int32_t>(args.size()), args.data());
  items[0] = args[0];
  return status;
}

status_t doc_manager_term(void *object, method_binding *binding, int64_t, int64_t count,
                          host_arg_item *items) {
  if (object == nullptr) return vek::status_ok;
  for (vek::docman_link *cell = doc_manager_chain(object); cell != nullptr;) {
    vek::docman_link *next = cell->next;
    cell->manager = nullptr;
    cell->next = nullptr;
    cell = next;
  }
  doc_manager_chain(object) = nullptr;
  return vek::kernel_call_parent(object, binding, vek::method_term, static_cast<int32_t>(count),
                                 items);
}

/* 2614: item 0 the replay code.  The call goes to the replay sink of the
 * current context's output object first; a code the manager does not take
 * replays nothing. */
status_t doc_manager_replay(void *, method_binding *, int64_t, int64_t count,
                            host_arg_item *items) {
  const char *text = nullptr;
  int32_t length = 0;
  vek::leading_text(items, count, &text, &length);
  if (text == nullptr) return vek::status_bad_request;
  session &s = session::current();
  vek::output_delivery_context *context = current_output_context(s);
  replay_sink *sink = context ? replay_sink_of(s, context->output) : nullptr;
  if (sink) sink->replay_call(method_replay, static_cast<int32_t>(count), items);

  std::string_view code(text, static_cast<size_t>(length));
  replay_request request;
  replay_code_error error;
  if (!read_replay_code(code, &request, &error)) {
    std::string found = error.found.empty() ? "the end of the code" : "'" + error.found + "'";
    s.inserts().set({std::to_string(error.position), found, error.expected});
    return status_replay_code_refused;
  }
  const stored_document *document = find_document(s, request.document);
  if (document == nullptr) {
    s.inserts().set({request.document});
    return status_no_such_document;
  }
  if (sink == nullptr) return vek::status_ok;
  return replay_document(s, *document, request, *sink);
}

}  // namespace

void define_doc_manager(session &s) {
  object_system &objects = s.objects();
  host_class *c = objects.define("QEL", "DOC_MANAGER", "BASE.OBJECT", 0, 0, nullptr);
  objects.install(c, vek::method_new, doc_manager_new, vek::install_kind_constructor);
  objects.install(c, vek::method_term, doc_manager_term, vek::install_kind_method);
  objects.install(c, method_replay, doc_manager_replay, vek::install_kind_method);
}

}  // namespace hk
