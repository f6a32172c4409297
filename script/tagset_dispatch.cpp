/*
 * The tagset's life up to its events: the constructor, the check after
 * the script's run that it made the tagset's table, and the dispatch of
 * one output event to the script's do_event (method 5036).
 */
#include <cstring>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "host/services.h"
#include "script/profiler.h"
#include "script/script_keys.h"
#include "script/script_messages.h"
#include "script/script_protect.h"
#include "script/tagset_codes.h"
#include "script/tagset_event_table.h"
#include "script/tagset_methods.h"
#include "script/tagset_object.h"

namespace vek {

namespace {


/* The tagset's global table is the global named like the tagset. */
const char *tagset_table_name(const script_object &so) {
  return so.script_name.text ? so.script_name.text : "";
}

/* --- constructor ------------------------------------------------------------- */

/*
 * The collector's pause for a tagset's state, in percent of what the last
 * cycle left.  Every event makes a table with room for 50 fields (some
 * 2.6 KB) that is garbage once do_event returns, while what stays live is
 * mostly the libraries and the script.  Lua's own pause (200) starts a
 * cycle, which marks all that is live, every few dozen events; this one
 * every few hundred, for a heap that peaks at fifteen times its live part.
 * A script may choose its own with collectgarbage("setpause").
 */
constexpr int tagset_collector_pause = 1500;

/* Readies the new state for events: the output-data object and the pause. */
int tagset_state_work(lua_State *L, void *output_data) {
  lua_pushlightuserdata(L, output_data);
  lua_setfield(L, LUA_REGISTRYINDEX, registry_output_data_key);
  lua_gc(L, LUA_GCSETPAUSE, tagset_collector_pause);
  return 0;
}

status_t construct(void *context, method_binding *binding, int64_t count, host_arg_item *items) {
  void *output_data = nullptr;
  if (count > 1 && items[1].type == item_type_object) output_data = items[1].value.ptr;

  status_t status = parent_construct(context, binding, count, items);
  if (status_failed(status)) return status;
  void *object = items[0].value.ptr;
  tagset_object *ts = tagset_of(object, binding);
  ts->output_data_object = output_data;

  host_arg_item create[4] = {item_text(attr_family, "Collection"), item_text(attr_class, "List"),
                             item_object(attr_out, nullptr),
                             item_pointer(attr_environment, ts->script.environment)};
  status = kernel_call_method(class_manager_long(context), nullptr, method_create_object, 4, create);
  if (status_failed(status)) return status;
  ts->event_collection = create[2].value.ptr;

  lua_State *L = ts->script.state;
  stack_guard guard(L);
  int result = script_protected(L, tagset_state_work, output_data, 0, 0);
  if (result != 0) return script_lua_status(result);

  items[0] = item_object(attr_out, object);
  return status;
}

/* --- after-run check ------------------------------------------------------------ */

int table_lookup_work(lua_State *L, void *name) {
  lua_getfield(L, LUA_GLOBALSINDEX, static_cast<const char *>(name));
  return 1;
}

status_t check_tagset_table(script_object &so, int64_t count, host_arg_item *items) {
  lua_State *L = so.state;
  stack_guard guard(L);
  int result = script_protected(L, table_lookup_work, const_cast<char *>(tagset_table_name(so)),
                                0, 1);
  if (result == LUA_ERRRUN) return report_script_error(L, so.environment, 0, 0, nullptr);
  if (result != 0) return script_lua_status(result);
  if (lua_istable(L, -1)) return status_ok;

  const char *name = "";
  int32_t length = 0;
  if (count >= 1 && items && item_type_canonical(items[0].type) == item_type_text &&
      items[0].pointer) {
    name = item_text_pointer(items[0]);
    length = item_text_length(items[0]);
  }
  status_t inserts = host_set_message_inserts(1, name, length);
  return status_failed(inserts) ? inserts : status_tagset_table_missing;
}

/* --- event dispatch ---------------------------------------------------------- */

/*
 * The event being dispatched, as the style and trigger methods read it:
 * set for the length of one dispatch and given back to what it was (the
 * outer event of a trigger, or nothing) when the dispatch returns.
 */
class dispatch_scope {
 public:
  dispatch_scope(tagset_object *ts, host_arg_item *variables, uint16_t count)
      : ts_(ts),
        variables_(ts->current_event_variables),
        variable_count_(ts->current_event_variable_count),
        style_items_(ts->style_items),
        style_item_count_(ts->style_item_count) {
    ts->current_event_variables = variables;
    ts->current_event_variable_count = count;
    ++ts->dispatch_depth;
  }
  ~dispatch_scope() {
    ts_->current_event_variables = variables_;
    ts_->current_event_variable_count = variable_count_;
    ts_->style_items = style_items_;
    ts_->style_item_count = style_item_count_;
    --ts_->dispatch_depth;
  }
  dispatch_scope(const dispatch_scope &) = delete;
  dispatch_scope &operator=(const dispatch_scope &) = delete;

 private:
  tagset_object *ts_;
  host_arg_item *variables_;
  uint16_t variable_count_;
  host_arg_item *style_items_;
  uint16_t style_item_count_;
};

/*
 * The event name of one dispatch: element 24 of the caller's list, cut to
 * 32 characters and lower-cased in a buffer of this call, stands in the
 * list while the dispatch runs; the caller's own item is back in place
 * when it returns.
 */
class event_name_scope {
 public:
  event_name_scope(host_arg_item *variables, uint16_t count) {
    if (variables == nullptr || count <= event_element_name) return;
    element_ = &variables[event_element_name];
    saved_ = *element_;
    if (item_type_canonical(saved_.type) == item_type_text && saved_.pointer != nullptr) {
      length_ = item_text_length(saved_);
      if (length_ > tagset_name_limit) length_ = tagset_name_limit;
      std::memcpy(name_, saved_.pointer, static_cast<size_t>(length_));
      host_lowercase_in_place(name_, length_);
    }
    name_[length_] = '\0';
    *element_ = item_text(attr_event_name, name_, static_cast<uint16_t>(length_));
  }
  ~event_name_scope() {
    if (element_) *element_ = saved_;
  }
  event_name_scope(const event_name_scope &) = delete;
  event_name_scope &operator=(const event_name_scope &) = delete;

  const char *name() const { return name_; }
  int32_t length() const { return length_; }

 private:
  host_arg_item *element_ = nullptr;
  host_arg_item saved_{};
  char name_[tagset_name_limit + 1] = {};
  int32_t length_ = 0;
};

struct event_setup {
  const char *tagset_name;
  const host_arg_item *variables;
  int32_t variable_count;
  const host_arg_item *options;
  int32_t option_count;
  status_t status;
};

/* Pushes the error function, do_event, the tagset's table and the event table. */
int event_setup_work(lua_State *L, void *context) {
  auto setup = static_cast<event_setup *>(context);
  setup->status = push_event_call(L, setup->tagset_name, setup->variables, setup->variable_count,
                                  setup->options, setup->option_count);
  if (status_failed(setup->status)) return 0;
  return lua_gettop(L);
}

/* A list item's array and count; none for an item that is no list. */
host_arg_item *list_of(const host_arg_item &item, uint16_t *count) {
  *count = 0;
  if (item.type != item_type_list || item.pointer == nullptr) return nullptr;
  *count = item.value.counted.length;
  return static_cast<host_arg_item *>(item.pointer);
}

status_t dispatch_event(void *object, tagset_object *ts, int64_t count, host_arg_item *items) {
  script_object &so = ts->script;
  lua_State *L = so.state;

  uint16_t variable_count = 0, option_count = 0;
  host_arg_item *variables = count >= 1 ? list_of(items[0], &variable_count) : nullptr;
  host_arg_item *options = count >= 2 ? list_of(items[1], &option_count) : nullptr;

  dispatch_scope event(ts, variables, variable_count);
  if (count > 2) {
    for_each_item(items + 2, static_cast<int32_t>(count - 2), [&](host_arg_item &item) {
      if (item.id == attr_style_items && item.type == item_type_list) {
        ts->style_item_count = item.value.counted.length;
        ts->style_items = static_cast<host_arg_item *>(item.pointer);
      } else if (item.id == attr_event_output) {
        ts->event_output_object = item.value.ptr;
      }
    });
  }
  event_name_scope name(variables, variable_count);

  stack_guard guard(L);
  const int h = guard.top();
  event_setup setup{tagset_table_name(so), variables, variable_count, options, option_count,
                    status_ok};
  int result = script_protected(L, event_setup_work, &setup, 0, LUA_MULTRET);
  if (result == LUA_ERRRUN)
    return report_script_error(L, so.environment, message_event_error, name.length(), name.name());
  if (result != 0) return script_lua_status(result);
  if (status_failed(setup.status)) return setup.status;

  result = lua_pcall(L, 2, 0, h + 1);

  if (so.profiling_on) {
    close_profile_entry(&so, host_timer_now());
    so.current_profile_entry = nullptr;
  }

  if (result == 0) return setup.status;
  if (result != LUA_ERRRUN) return script_lua_status(result);
  status_t status =
      report_script_error(L, so.environment, message_event_error, name.length(), name.name());
  kernel_call_method(object, nullptr, method_debugger_delete, 0, nullptr);
  return status;
}

}  // namespace

status_t tagset_new(void *context, method_binding *binding, int64_t, int64_t count,
                    host_arg_item *items) {
  if (count < 1 || items == nullptr) return status_bad_request;
  return method_barrier([&] { return construct(context, binding, count, items); });
}

status_t tagset_after_run(void *object, method_binding *binding, int64_t, int64_t count,
                          host_arg_item *items) {
  return method_barrier([&]() -> status_t {
    script_object &so = tagset_of(object, binding)->script;
    if (so.state == nullptr) return status_out_of_memory;
    return check_tagset_table(so, count, items);
  });
}

status_t tagset_do_event(void *object, method_binding *binding, int64_t, int64_t count,
                         host_arg_item *items) {
  return method_barrier([&]() -> status_t {
    tagset_object *ts = tagset_of(object, binding);
    if (ts->script.state == nullptr) return status_out_of_memory;
    return dispatch_event(object, ts, items ? count : 0, items);
  });
}

}  // namespace vek
