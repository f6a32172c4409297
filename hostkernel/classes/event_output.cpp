/*
 * Implements the event output object: a host object whose attached state holds a stack of option
 * lists, with the event's own options at the bottom and a list for each pushed style above. The
 * method handlers fetch that state from the object and its binding, then call push, pop or current
 * on it. A dispatch runs from begin() to end(), and a list moves from the stack to the retired
 * lists when popped, and to the spare lists when the event ends. This delay keeps the list
 * addresses and texts handed out to callers usable through the whole dispatch.
 */
#include "hostkernel/classes/event_output.h"

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/host_state.h"
#include "hostkernel/classes/output_data.h"
#include "hostkernel/classes/output_items.h"
#include "hostkernel/classes/streams.h"
#include "hostkernel/classes/style_sheet.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

host_class *event_output_class() { return session::current().objects().find("QEL", "EVENTOUTPUT"); }

status_t event_output_new(void *context, method_binding *binding, int64_t, int64_t count,
                          host_arg_item *items) {
  // The parent constructor runs first because it makes the object; items[0] carries its pointer
  // when the state is attached below.
  status_t status = vek::kernel_call_parent(context, binding, vek::method_new,
                                            static_cast<int32_t>(count), items);
  if (vek::status_failed(status)) return status;
  auto state = std::make_shared<event_output_state>();
  // The search starts after item 0, which is kept for the new object. Without an output item of
  // object type the object is still made, but its owner stays null and event_output_write refuses
  // to write.
  if (host_arg_item *owner = vek::find_item(items + 1, static_cast<int32_t>(count - 1), vek::attr_output);
      owner && owner->type == vek::item_type_object) {
    state->output_data = owner->value.ptr;
    state->owner = output_data_of(owner->value.ptr);
  }
  attach_state(items[0].value.ptr, binding, std::move(state));
  items[0].id = vek::attr_out;
  return vek::status_ok;
}

status_t event_output_term(void *object, method_binding *binding, int64_t, int64_t count,
                           host_arg_item *items) {
  // The state goes before the parent ends the object, while the object can still serve to find it.
  detach_state(object, binding);
  return vek::kernel_call_parent(object, binding, vek::method_term, static_cast<int32_t>(count),
                                 items);
}

status_t push_style(void *object, method_binding *binding, int64_t, int64_t count, host_arg_item *items) {
  event_output_state *s = binding_state<event_output_state>(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  std::string_view style;
  if (host_arg_item *name = vek::find_item(items, static_cast<int32_t>(count), vek::attr_style))
    style = item_view(*name);
  /* The push's own items say how to push; the option values it lays over
   * the element's come in its continuation, the style items. */
  host_arg_item *style_items = nullptr;
  int32_t style_count = 0;
  // The first continuation item ends the search. Its pointer leads to the style items and its
  // counted length says how many there are; a null pointer counts as none.
  for (int64_t i = 0; items != nullptr && i < count; ++i)
    if (vek::item_is_continuation(items[i])) {
      style_items = static_cast<host_arg_item *>(items[i].pointer);
      style_count = style_items ? items[i].value.counted.length : 0;
      break;
    }
  return s->push(style, style_items, style_count, false);
}

status_t pop_style(void *object, method_binding *binding, int64_t, int64_t, host_arg_item *) {
  event_output_state *s = binding_state<event_output_state>(object, binding);
  if (s == nullptr) return vek::status_bad_request;
  return s->pop();
}

status_t current_style(void *object, method_binding *binding, int64_t, int64_t count,
                       host_arg_item *items) {
  event_output_state *s = binding_state<event_output_state>(object, binding);
  if (s == nullptr || count < 1 || items == nullptr) return vek::status_bad_request;
  // The answer points into the current list's own string and is not a copy. It stays good after a
  // pop, since a retired list keeps its style until end() clears it. The length fits 16 bits
  // because push() cuts the name.
  const std::string &style = s->current_style();
  items[0].type = vek::item_type_text;
  items[0].value.counted.length = static_cast<uint16_t>(style.size());
  items[0].pointer = const_cast<char *>(style.data());
  return vek::status_ok;
}

status_t event_output_write(void *object, method_binding *binding, int64_t, int64_t count,
                            host_arg_item *items) {
  event_output_state *s = binding_state<event_output_state>(object, binding);
  if (s == nullptr || s->owner == nullptr) return vek::status_bad_request;
  void *body = nullptr;
  // The body stream is asked for at each write, and its failure is returned before anything is
  // written.
  status_t status = s->owner->stream(stream_kind_body, &body);
  if (vek::status_failed(status)) return status;
  return vek::kernel_call_method(body, nullptr, method_write, static_cast<int32_t>(count), items);
}

status_t event_options_getter(void *object, method_binding *binding, int64_t, int64_t,
                              host_arg_item *item) {
  event_output_state *s = binding_state<event_output_state>(object, binding);
  if (s == nullptr) return vek::status_no_such_attribute;
  item->type = vek::item_type_u64_ref;
  // This is the address of slot 0 of the top list. The stack holds lists by pointer, so growing
  // the vector does not move their items. A later push or pop changes which list is current, so
  // the attribute has to be asked for again.
  item->value.ptr = s->current();
  return vek::status_ok;
}

/* A text fits an item's 16-bit length. */
std::string_view fitted(std::string_view text) { return text.substr(0, UINT16_MAX); }

}  // namespace

void option_list::clear() {
  for (int16_t slot : used_) {
    items_[slot] = host_arg_item{};
    texts_[slot].clear();
    set_[slot] = false;
  }
  used_.clear();
  style.clear();
}

void option_list::copy_from(const option_list &other) {
  clear();
  // Walks the slots set in the other list, which must not be this one, since clear() has already
  // emptied this list.
  for (int16_t slot : other.used_) {
    host_arg_item &kept = mark(slot);
    kept = other.items_[slot];
    if (kept.type == vek::item_type_text) {
      texts_[slot] = other.texts_[slot];
      // The copied item still points at the other list's text. It is turned to this list's copy,
      // or it would change or dangle once the other list is cleared and reused.
      kept.pointer = texts_[slot].data();
    }
  }
  style = other.style;
}

host_arg_item &option_list::mark(int32_t slot) {
  // The flag keeps a slot from entering used_ twice when it is set again, for example by the style
  // sheet and then by a style item.
  if (!set_[slot]) {
    set_[slot] = true;
    used_.push_back(static_cast<int16_t>(slot));
  }
  return items_[slot];
}

bool option_list::set(int32_t slot, const host_arg_item &item) {
  // Items come here with the slot event_option_index gave for their id; a slot outside the list is
  // refused and the list stays unchanged.
  if (slot < 0 || slot >= event_option_slots) return false;
  uint16_t type = vek::item_type_canonical(item.type);
  switch (type) {
    case vek::item_type_text:
      set_text(slot, item_view(item));
      return true;
    case vek::item_type_char:
    case vek::item_type_short:
    case vek::item_type_int:
    case vek::item_type_double:
    case vek::item_type_boolean:
    case vek::item_type_float:
    case vek::item_type_uint:
    case vek::item_type_ushort:
    case vek::item_type_uint_number: {
      host_arg_item &kept = mark(slot);
      // Resetting the whole item drops the pointer and length of a text that may have been in the
      // slot before.
      kept = host_arg_item{};
      kept.id = static_cast<uint16_t>(event_option_codes[slot]);
      kept.type = type;
      kept.value = item.value;
      texts_[slot].clear();
      return true;
    }
    default:
      return false;
  }
}

void option_list::set_text(int32_t slot, std::string_view text) {
  if (slot < 0 || slot >= event_option_slots) return;
  std::string &t = texts_[slot];
  // The text is stored before its address is taken, because assigning can move the string's
  // buffer.
  t.assign(fitted(text));
  host_arg_item &kept = mark(slot);
  kept = host_arg_item{};
  kept.id = static_cast<uint16_t>(event_option_codes[slot]);
  kept.type = vek::item_type_text;
  kept.value.counted.length = static_cast<uint16_t>(t.size());
  kept.pointer = t.data();
}

event_output_state::event_output_state() {
  // The base list is made once and never leaves the stack, so stack_.back() is valid at any time.
  stack_.push_back(std::make_unique<option_list>());
}

std::unique_ptr<option_list> event_output_state::take_spare() {
  if (spare_.empty()) return std::make_unique<option_list>();
  std::unique_ptr<option_list> list = std::move(spare_.back());
  spare_.pop_back();
  return list;
}

void event_output_state::begin(const host_arg_item *options, int32_t count) {
  // Ending first drops whatever an earlier event left, so the base list starts empty and the floor
  // is back at 1.
  end();
  option_list &base = *stack_.back();
  for (int32_t i = 0; options != nullptr && i < count; ++i) {
    if (options[i].id == 0) continue;
    base.set(event_option_index(options[i].id), options[i]);
  }
}

status_t event_output_state::push(std::string_view style, host_arg_item *items, int32_t count,
                                  bool keep) {
  if (style.empty()) return status_no_style_name;
  std::unique_ptr<option_list> list = take_spare();
  // The order sets the precedence: the current options first, then the element's attributes, then
  // the caller's items, so the last one to set a slot wins. The name is assigned after the copy,
  // which brings the style of the list below with it.
  list->copy_from(*stack_.back());
  list->style.assign(fitted(style));
  for (const style_attribute &a : style_element_attributes(style)) list->set_text(a.slot, a.value);
  vek::for_each_item(items, count, [&](host_arg_item &item) {
    if (item.id != 0) list->set(event_option_index(item.id), item);
  });
  stack_.push_back(std::move(list));
  // With only the base list, a kept push makes the size 2 and the floor 2, so pop() refuses. A
  // further push makes the size 3, and that one can be popped.
  if (keep) floor_ = stack_.size();
  return vek::status_ok;
}

status_t event_output_state::pop() {
  if (stack_.size() <= floor_) return status_style_not_pushed;
  // The list is neither cleared nor reused yet, since a caller may still hold its address from the
  // options attribute.
  retired_.push_back(std::move(stack_.back()));
  stack_.pop_back();
  return vek::status_ok;
}

void event_output_state::end() {
  while (stack_.size() > 1) {
    retired_.push_back(std::move(stack_.back()));
    stack_.pop_back();
  }
  // From here on, addresses handed out during the event are no longer good: the lists are emptied
  // and the next push may fill them again.
  for (auto &list : retired_) {
    list->clear();
    spare_.push_back(std::move(list));
  }
  retired_.clear();
  stack_.back()->clear();
  floor_ = 1;
}

event_output_state *event_output_of(void *object) {
  return instance_state<event_output_state>(object, event_output_class());
}

status_t make_event_output(void *output_data, void **object) {
  // The output item given here is the one event_output_new looks for to find the owner.
  return create_host_object(session::current(), "qel", "eventoutput",
                            {vek::item_object(vek::attr_output, output_data)}, object);
}

void define_event_output(session &s) {
  object_system &objects = s.objects();
  host_class *c = objects.define("QEL", "EVENTOUTPUT", "BASE.OBJECT", host_state_instance_size, 0,
                                 nullptr);
  objects.install(c, vek::method_new, event_output_new, vek::install_kind_constructor);
  objects.install(c, vek::method_term, event_output_term, vek::install_kind_method);
  objects.install(c, method_push_style, push_style, vek::install_kind_method);
  objects.install(c, method_pop_style, pop_style, vek::install_kind_method);
  objects.install(c, method_current_style, current_style, vek::install_kind_method);
  objects.install(c, method_write, event_output_write, vek::install_kind_method);
  objects.install(c, attr_event_options, event_options_getter, vek::install_kind_getter);
}

}  // namespace hk
