/*
 * Explorer.QELExplorer: the output explorer.  The stand-in's explorer shows
 * the words of its command: each positional text item on a line of its own,
 * in order, between square brackets.
 */
#include <string>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

using vek::host_arg_item;

vek::status_t explorer_new(void *context, vek::method_binding *binding, int64_t id, int64_t count,
                           host_arg_item *items) {
  vek::status_t status = vek::kernel_call_parent(context, binding, vek::method_new,
                                                 static_cast<int32_t>(count), items);
  if (vek::status_failed(status)) return status;
  session &s = session::current();
  vek::item_walk walk(items + 1, static_cast<int32_t>(count - 1));
  while (host_arg_item *item = walk.next()) {
    if (item->id != 0 || vek::item_type_canonical(item->type) != vek::item_type_text) continue;
    std::string word(static_cast<const char *>(item->pointer), item->value.counted.length);
    s.log().line("[" + word + "]");
  }
  return status;
}

}  // namespace

void define_explorer(session &s) {
  object_system &objects = s.objects();
  host_class *c = objects.define("EXPLORER", "QELEXPLORER", "BASE.OBJECT", 0, 0, nullptr);
  objects.install(c, vek::method_new, explorer_new, vek::install_kind_constructor);
}

}  // namespace hk
