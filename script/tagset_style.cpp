/*
 * What a tagset does for the output layer while an event is dispatched: a
 * script function called under a pushed style (5040), the current event
 * dispatched again as a trigger (5039), and attribute queries answered by
 * the script (5035) with the answer in the type the host asked for.
 */
#include <cmath>
#include <cstring>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "host/services.h"
#include "script/script_keys.h"
#include "script/script_messages.h"
#include "script/script_protect.h"
#include "script/script_values.h"
#include "script/tagset_codes.h"
#include "script/tagset_event_table.h"
#include "script/tagset_methods.h"
#include "script/tagset_object.h"

namespace vek {

namespace {

/* Items of the style push and pop whose meaning is the output layer's. */
constexpr uint16_t attr_style_push_kind = 2343;   /* the character "C" */
constexpr uint16_t attr_style_scope = 132;        /* 2535 on push; 4 or 2535 on pop */
// Sent when with_style takes its style off again. Its push still uses 2535, as both callers share
// push_style.
constexpr int32_t style_scope_styled_call = 4;
// Sent on every push, and on the pop that ends a styled trigger.
constexpr int32_t style_scope_trigger = 2535;

// Used twice: as the insert when with_style is called outside a dispatch, and as the name under
// which a failing function is reported.
constexpr char with_style_name[] = "with_style";
constexpr char trigger_name[] = "trigger";
constexpr char trigger_source[] = "trigger";
constexpr char attribute_function[] = "get_attribute";

/* The option elements a style or trigger hands on. */
constexpr int32_t option_elements = event_option_named;

// Gives the text a chosen id. Anything that is not text, or has a null pointer, becomes an empty
// text, so callers can test the length alone.
host_arg_item text_of(const host_arg_item &item, uint16_t id) {
  if (item_type_canonical(item.type) != item_type_text || item.pointer == nullptr)
    return item_text(id, nullptr, 0);
  return item_text(id, item_text_pointer(item), static_cast<uint16_t>(item_text_length(item)));
}

/* --- the event output object ------------------------------------------------- */

/* with_style and trigger work inside a dispatch, on its event output object. */
status_t check_dispatching(const tagset_object *ts, const char *method) {
  // Depth is tested before the object, because event_output_object keeps the last event's object
  // and so can be set when no dispatch is running.
  if (ts->dispatch_depth == 0) {
    status_t inserts =
        host_set_message_inserts(1, method, static_cast<int64_t>(std::strlen(method)));
    return status_failed(inserts) ? inserts : status_tagset_not_dispatching;
  }
  return ts->event_output_object == nullptr ? status_tagset_no_event_output : status_ok;
}

// The flag decides nothing here and is passed through. A null style_items goes out as an empty
// list, whatever count is stored. Each successful push must be matched by one pop_style, which
// both callers see to.
status_t push_style(tagset_object *ts, const host_arg_item &style, bool flag) {
  host_arg_item push[5] = {
      style,
      {},
      item_int(attr_style_scope, style_scope_trigger),
      item_boolean(attr_style_flag, flag),
      item_list(attr_continuation, ts->style_items, ts->style_items ? ts->style_item_count : 0),
  };
  // The character item is filled in by hand, after the array's {} has zeroed the rest of it.
  push[1].id = attr_style_push_kind;
  push[1].type = item_type_char;
  push[1].value.bytes[0] = 'C';
  return kernel_call_method(ts->event_output_object, nullptr, method_push_style, 5, push);
}

status_t pop_style(tagset_object *ts, int32_t scope) {
  host_arg_item pop = item_int(attr_style_scope, scope);
  return kernel_call_method(ts->event_output_object, nullptr, method_pop_style, 1, &pop);
}

/* The current option list of the event output object (null when it has none). */
status_t current_options(tagset_object *ts, host_arg_item **options) {
  // The query item is both question and answer: the call leaves the list's address in its value,
  // which is read only when the call succeeded.
  host_arg_item query = item_of(attr_event_options, item_type_u64_ref);
  status_t status = object_call_fixed(ts->event_output_object, method_get_attributes, 1, &query);
  *options = status_failed(status) ? nullptr : static_cast<host_arg_item *>(query.value.ptr);
  return status;
}

/* --- with_style ---------------------------------------------------------------- */

struct styled_call {
  // Carries the call into protected work, which gets a single context pointer, and brings a host
  // status back out. A Lua error is reported separately, by the result of script_protected.
  void *object;
  tagset_object *ts;
  host_arg_item *options;
  int32_t function_ref;
  int32_t argument_count;
  host_arg_item *arguments;
  status_t status;
};

/* Pushes the error function, the function, the event table and the arguments. */
int styled_setup_work(lua_State *L, void *context) {
  auto call = static_cast<styled_call *>(context);
  // Three slots for what is pushed directly below: the error handler, the function and the event
  // table.
  script_reserve(L, 3);
  lua_getfield(L, LUA_REGISTRYINDEX, registry_error_handler_key);
  // The function was handed over as a registry reference, so it is fetched by number and not by
  // name.
  lua_rawgeti(L, LUA_REGISTRYINDEX, call->function_ref);
  call->status = push_event_table(L, call->ts->current_event_variables,
                                  call->ts->current_event_variable_count, call->options,
                                  call->options ? option_elements : 0);
  // Only a failure stops the setup. A conversion warning from the table is let through and the
  // function still runs.
  if (status_failed(call->status)) return 0;
  if (call->argument_count > 0) {
    // Marks this state so that the push method puts its values on the stack in use here. The mark
    // is cleared by a destructor, so it is gone on the failing return too and cannot affect a
    // later push.
    struct in_place {
      explicit in_place(lua_State *L) { mark_push_in_place(L); }
      ~in_place() { clear_push_in_place(); }
    } mark(L);
    status_t pushed = kernel_call_method(call->object, nullptr, method_push_arguments,
                                         call->argument_count, call->arguments);
    if (status_failed(pushed)) {
      call->status = pushed;
      return 0;
    }
  }
  // Everything on this function's stack is returned, so the handler, function, table and arguments
  // reach the caller in the order they were pushed.
  return lua_gettop(L);
}

/* Calls the function; its failure, or 0. */
status_t call_styled_function(void *object, tagset_object *ts, host_arg_item *options,
                              int64_t count, host_arg_item *items) {
  script_object &so = ts->script;
  lua_State *L = so.state;
  stack_guard guard(L);
  // The setup's results land above this height: handler at h + 1, function at h + 2, event table
  // at h + 3, then the arguments.
  const int h = guard.top();
  // The first three items are style, flag and function, and the rest are the script's arguments.
  // With count 5 two arguments start at items + 3; with count 3 there are none and the pointer is
  // null.
  styled_call call{object,
                   ts,
                   options,
                   items[2].value.i,
                   count > 3 ? static_cast<int32_t>(count - 3) : 0,
                   count > 3 ? items + 3 : nullptr,
                   status_ok};
  int result = script_protected(L, styled_setup_work, &call, 0, LUA_MULTRET);
  // A host failure inside the setup returns with no Lua error and nothing pushed, so it has to be
  // caught before the stack is counted.
  if (result == 0 && status_failed(call.status)) return call.status;
  if (result == 0) {
    /* The event table and the values the arguments actually pushed. */
    const int arguments = lua_gettop(L) - (h + 2);
    // Arguments are counted from the stack and not from the items, as one item need not push
    // exactly one value. With h = 4 and a top of 9 there are 3: the table at 7 and values at 8 and
    // 9.
    result = lua_pcall(L, arguments, 0, h + 1);
    if (result == 0) return status_ok;
  }
  // A runtime error has a message to report, whether it came from the setup or from the function.
  // Other results are only translated into a status.
  if (result != LUA_ERRRUN) return script_lua_status(result);
  status_t status = report_script_error(L, so.environment, message_tagset_function_error,
                                        sizeof with_style_name - 1, with_style_name);
  kernel_call_method(object, nullptr, method_debugger_delete, 0, nullptr);
  return status;
}

status_t with_style(void *object, tagset_object *ts, int64_t count, host_arg_item *items) {
  status_t status = check_dispatching(ts, with_style_name);
  if (status_failed(status)) return status;
  // items[2] must be a function reference, since its number is later used to index the registry.
  // The check comes before the push, so a refused call leaves no style behind.
  if (count < 3 || items[2].type != item_type_function_ref) return status_bad_request;

  status = push_style(ts, text_of(items[0], attr_style), item_boolean(items[1]));
  if (status_failed(status)) return status;
  host_arg_item *options = nullptr;
  status_t outcome = current_options(ts, &options);
  // From here to the pop there is no early return: a failure is kept in outcome so that the pushed
  // style is always taken off.
  if (!status_failed(outcome)) outcome = call_styled_function(object, ts, options, count, items);
  status_t popped = pop_style(ts, style_scope_styled_call);
  // The first failure wins. The pop's status is returned only when the function itself succeeded.
  return status_failed(outcome) ? outcome : popped;
}

/* --- trigger --------------------------------------------------------------------- */

/*
 * The elements of the current event that a trigger replaces, written with
 * the trigger's values for the length of its dispatch and given back
 * whole afterwards.  Elements past the list's count are neither read nor
 * written.
 */
class trigger_scope {
 public:
  // All elements are saved before the first is overwritten, so the destructor puts back the state
  // before the trigger. A null list is treated as having no elements, which turns every read and
  // write here into nothing.
  trigger_scope(host_arg_item *variables, uint16_t count, const host_arg_item &name,
                const host_arg_item &state)
      : variables_(variables), count_(variables ? count : 0) {
    for (int32_t i = 0; i < element_count; ++i)
      if (elements[i] < count_) saved_[i] = variables_[elements[i]];
    set(event_element_name, text_of(name, attr_event_name));
    set(event_element_empty, item_boolean(attr_event_empty, false));
    set(event_element_state, text_of(state, attr_event_state));
    set(event_element_source, item_text(attr_event_source, trigger_source,
                                        sizeof trigger_source - 1));
  }
  ~trigger_scope() {
    for (int32_t i = 0; i < element_count; ++i)
      if (elements[i] < count_) variables_[elements[i]] = saved_[i];
  }
  // A copy would restore the elements a second time, perhaps after they had changed again.
  trigger_scope(const trigger_scope &) = delete;
  trigger_scope &operator=(const trigger_scope &) = delete;

 private:
  static constexpr int32_t element_count = 4;
  static constexpr int32_t elements[element_count] = {event_element_name, event_element_empty,
                                                      event_element_state, event_element_source};
  void set(int32_t index, const host_arg_item &item) {
    // The same bound as in saving and restoring. With a list of 20 elements, an index of 25 is
    // skipped in all three places.
    if (index < count_) variables_[index] = item;
  }

  host_arg_item *variables_;
  int32_t count_;
  host_arg_item saved_[element_count] = {};
};

// Works on the list of the running dispatch instead of a copy, so the nested dispatch sees the
// current event with four elements changed. The first two items are the trigger's name and state;
// style and flag are optional and found by id.
status_t trigger(void *object, tagset_object *ts, int64_t count, host_arg_item *items) {
  status_t status = check_dispatching(ts, trigger_name);
  if (status_failed(status)) return status;
  if (count < 2) return status_bad_request;

  host_arg_item style = item_text(attr_style, nullptr, 0);
  bool flag = false;
  if (count > 2) {
    for_each_item(items + 2, static_cast<int32_t>(count - 2), [&](host_arg_item &item) {
      if (item.id == attr_style) style = text_of(item, attr_style);
      else if (item.id == attr_style_flag) flag = item_boolean(item);
    });
  }
  // An absent or empty style means no push, and then no pop at the end either.
  const bool styled = item_text_length(style) > 0;
  if (styled) {
    status = push_style(ts, style, flag);
    if (status_failed(status)) return status;
  }

  host_arg_item *options = nullptr;
  status_t outcome = current_options(ts, &options);
  if (!status_failed(outcome)) {
    outcome = status_ok;
    // Lives until the end of this block, so the elements are back before the style is popped and
    // before control returns to the dispatch that called the trigger.
    trigger_scope patched(ts->current_event_variables, ts->current_event_variable_count, items[0],
                          items[1]);
    host_arg_item event[2] = {
        item_list(0, ts->current_event_variables, ts->current_event_variable_count),
        item_list(0, options, options ? static_cast<uint16_t>(option_elements) : 0),
    };
    /* A failing do_event has been reported by that dispatch. */
    kernel_call_method(object, nullptr, method_do_event, 2, event);
  }
  if (!styled) return outcome;
  status_t popped = pop_style(ts, style_scope_trigger);
  return status_failed(outcome) ? outcome : popped;
}

/* --- get_attribute ---------------------------------------------------------------- */

status_t get_attribute(void *object, tagset_object *ts, host_arg_item *query) {
  char name[tagset_name_limit + 1];
  const char *host_name = nullptr;
  int32_t length = host_object_id_to_name(query->id, &host_name);
  // An id without a name is still put to the script, as an empty name. A longer name is cut to 32
  // characters, and the buffer's extra byte holds the null.
  if (host_name == nullptr || length < 0) length = 0;
  if (length > tagset_name_limit) length = tagset_name_limit;
  if (length > 0) std::memcpy(name, host_name, static_cast<size_t>(length));
  name[length] = '\0';
  if (length > 0) host_lowercase_in_place(name, length);

  const stored_text &tagset_name = ts->script.script_name;
  const char *tagset = tagset_name.text ? tagset_name.text : "";
  const uint16_t tagset_length = tagset_name.text ? tagset_name.length : 0;
  // The second item is where the answers come back: it goes in as an empty list and is read after
  // the call. The function itself is given the tagset's table and the attribute's name.
  host_arg_item call[4] = {
      item_text(0, attribute_function, sizeof attribute_function - 1),
      item_list(attr_result_list, nullptr, 0),
      item_text(attr_global_value, tagset, tagset_length),
      item_text(0, name, static_cast<uint16_t>(length)),
  };
  status_t status = kernel_call_method(object, nullptr, method_call_function, 4, call);
  if (status_failed(status)) return status;
  const host_arg_item *results = static_cast<const host_arg_item *>(call[1].pointer);
  // No answer at all is a failure that names the attribute and the tagset, and the query item
  // stays as it was.
  if (call[1].value.counted.length == 0 || results == nullptr) {
    status_t inserts = host_set_message_inserts(2, name, static_cast<int64_t>(length), tagset,
                                                static_cast<int64_t>(tagset_length));
    return status_failed(inserts) ? inserts : status_attribute_unanswered;
  }
  // Only the first answer counts; further return values of the script are ignored.
  script_result_to_item(results[0], query);
  return status;
}

/* --- script answers as host items -------------------------------------------------- */

void set_value(host_arg_item *item, uint16_t type) {
  item->type = type;
  item->value.u64 = 0;
  item->pointer = nullptr;
}

/* A number truncated toward zero, kept within a 32-bit integer. */
int32_t truncated(double value) {
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

void number_to_item(double value, host_arg_item *item) {
  const uint16_t wanted = item_type_canonical(item->type);
  if (!double_is_missing(value)) {
    if (wanted == item_type_double) {
      set_value(item, item_type_double);
      item->value.d = value;
    } else {
      // Every wanted type other than double ends here, so a number answered where text or a
      // boolean was wanted turns the item into an integer.
      set_value(item, item_type_int);
      item->value.i = truncated(value);
    }
    return;
  }
  /* Not finite: the zero of the wanted type. */
  switch (wanted) {
    case item_type_int:
    case item_type_double:
    case item_type_boolean:
    case item_type_pointer:
    case item_type_text:
    case item_type_host_string: set_value(item, wanted); break;
    // A wanted type outside this list keeps its item unchanged.
    default: break;
  }
}

void boolean_to_item(bool value, host_arg_item *item) {
  // One array serves both texts: true points at its start and false one character on, each with
  // length 1. The length is what ends the text, since "1" is followed by "0" and not by a null.
  // Being static, the array outlives the call.
  static const char one_zero[] = "10";
  switch (item_type_canonical(item->type)) {
    case item_type_boolean:
      set_value(item, item_type_boolean);
      item->value.counted.boolean = value ? 1u : 0u;
      break;
    case item_type_double:
      set_value(item, item_type_double);
      item->value.d = value ? 1.0 : 0.0;
      break;
    case item_type_int:
      set_value(item, item_type_int);
      item->value.i = value ? 1 : 0;
      break;
    case item_type_text:
      set_value(item, item_type_text);
      item->value.counted.length = 1;
      item->pointer = const_cast<char *>(value ? one_zero : one_zero + 1);
      break;
    default: break;
  }
}

}  // namespace

// The answer's type picks the branch, and the wanted type is then consulted inside it. Text is the
// exception: it replaces the item's type without asking.
void script_result_to_item(const host_arg_item &result, host_arg_item *item) {
  switch (item_type_canonical(result.type)) {
    case item_type_text:
      set_value(item, item_type_text);
      item->value.counted.length = result.value.counted.length;
      item->pointer = result.pointer;
      break;
    case item_type_double: number_to_item(result.value.d, item); break;
    case item_type_boolean: boolean_to_item(result.value.counted.boolean != 0, item); break;
    case item_type_pointer: {
      const uint16_t wanted = item_type_canonical(item->type);
      // A pointer is given only where a pointer or host string was wanted, so it never appears as
      // a number or a text.
      if (wanted != item_type_pointer && wanted != item_type_host_string) break;
      set_value(item, wanted);
      item->value.ptr = result.value.ptr;
      break;
    }
    default: break;
  }
}

status_t tagset_with_style(void *object, method_binding *binding, int64_t, int64_t count,
                           host_arg_item *items) {
  return method_barrier([&]() -> status_t {
    tagset_object *ts = tagset_of(object, binding);
    // Without a script state there is nothing to call, so this is settled before any style is
    // pushed.
    if (ts->script.state == nullptr) return status_out_of_memory;
    return with_style(object, ts, items ? count : 0, items);
  });
}

status_t tagset_trigger(void *object, method_binding *binding, int64_t, int64_t count,
                        host_arg_item *items) {
  return method_barrier([&]() -> status_t {
    tagset_object *ts = tagset_of(object, binding);
    if (ts->script.state == nullptr) return status_out_of_memory;
    return trigger(object, ts, items ? count : 0, items);
  });
}

status_t tagset_get_script_attribute(void *object, method_binding *binding, int64_t,
                                     int64_t count, host_arg_item *items) {
  return method_barrier([&]() -> status_t {
    if (count < 1 || items == nullptr) return status_bad_request;
    tagset_object *ts = tagset_of(object, binding);
    if (ts->script.state == nullptr) return status_out_of_memory;
    // The first item is both the query, by its id and type, and the place for the answer.
    return get_attribute(object, ts, &items[0]);
  });
}

}  // namespace vek
