/*
 * Method 262: the reduce actions of the layout language.  The template
 * compiler calls it at every action marker with item 0 the parse context,
 * item 1 the current token and item 2 the marker's action record.  The
 * compiler's own actions (4 to 13, and numbers outside 2 to 34) go to the
 * parent; the layout statements' actions build the trees here.
 */
#include <iterator>

#include "frame/dispatch.h"
#include "layout/layout_ids.h"
#include "layout/layout_methods.h"
#include "layout/method_trace.h"
#include "layout/reduce_call.h"

namespace vek {

namespace {

using action_fn = status_t (*)(reduce_call &);

status_t reduce_statement_start(reduce_call &c) {
  if (c.layout.building != nullptr) c.layout.building->statement_cell = false;
  return status_ok;
}

/* Actions 2, 3 and 14 to 34 by number; null for the parent's. */
constexpr action_fn actions[] = {
    nullptr,               nullptr,              reduce_statement_start, reduce_statement_end,
    nullptr,               nullptr,              nullptr,                nullptr,
    nullptr,               nullptr,              nullptr,                nullptr,
    nullptr,               nullptr,              reduce_path_mode,       reduce_region,
    reduce_saved_region,   reduce_saved_region,  reduce_saved_region,    reduce_beside_region,
    reduce_beside_region,  reduce_page_item,     reduce_page_item,       reduce_page_item,
    reduce_image,          reduce_select,        reduce_where,           reduce_entry,
    reduce_line,           reduce_line,          reduce_style_override,  reduce_style_name,
    reduce_option,         reduce_advance,       reduce_major_order,
};

}  // namespace

status_t layout_reduce(void *object, method_binding *binding, int64_t, int64_t count,
                       host_arg_item *items) {
  layout_instance &layout = *layout_data(object, binding);
  method_trace trace(layout.parent, binding, layout_method_reduce);
  if (count < 3 || items == nullptr || items[2].value.ptr == nullptr) return status_bad_request;
  auto record = static_cast<const reduce_action_record *>(items[2].value.ptr);
  int16_t action = record->action;
  action_fn act = action >= 0 && static_cast<size_t>(action) < std::size(actions)
                      ? actions[action] : nullptr;
  if (act == nullptr)
    return kernel_call_parent(object, binding, layout_method_reduce, static_cast<int32_t>(count),
                              items);
  reduce_call call{object,
                   binding,
                   layout,
                   object_pool_environment(object),
                   static_cast<parse_context *>(items[0].value.ptr),
                   static_cast<const scan_token *>(items[1].value.ptr),
                   action,
                   reduce_value(record, 0),
                   reduce_value(record, 1)};
  return act(call);
}

}  // namespace vek
