#include "hostkernel/event_driver.h"

#include <cstdio>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "hostkernel/classes/event_output.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/output_data.h"
#include "hostkernel/classes/output_layer.h"
#include "hostkernel/names.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::status_t;

uint16_t text_length(const std::string &text) {
  return static_cast<uint16_t>(std::min<size_t>(text.size(), UINT16_MAX));
}

}  // namespace

host_arg_item event_value_item(uint16_t id, const event_value &value) {
  if (const int32_t *i = std::get_if<int32_t>(&value)) return vek::item_int(id, *i);
  if (const double *d = std::get_if<double>(&value)) return vek::item_double(id, *d);
  if (const bool *b = std::get_if<bool>(&value)) return vek::item_boolean(id, *b);
  const std::string &text = std::get<std::string>(value);
  return vek::item_text(id, text.data(), text_length(text));
}

status_t event_driver::create_tagset() {
  return create_host_object(session_, "qel", "luatagset",
                            {vek::item_object(vek::attr_output, output_data_),
                             vek::item_object(vek::attr_server, output_data_)},
                            &tagset_);
}

status_t event_driver::start(std::string_view tagset_name, bool profile) {
  if (tagset_ != nullptr || output_data_ != nullptr) return vek::status_bad_request;
  std::string run_name = "tagsets." + std::string(tagset_name);
  if (run_name.size() > UINT16_MAX) return vek::status_bad_request;

  status_t status = make_output_data(&output_data_);
  if (vek::status_failed(status)) return status;
  data_ = output_data_of(output_data_);
  event_output_ = data_ ? data_->event_output : nullptr;
  out_ = event_output_of(event_output_);
  if (out_ == nullptr) return vek::status_bad_request;
  status = create_tagset();
  if (vek::status_failed(status)) return status;
  data_->tagset = tagset_;

  host_arg_item run[2] = {vek::item_text(0, run_name.data(), text_length(run_name)),
                          vek::item_boolean(vek::attr_profile, true)};
  status = vek::kernel_call_method(tagset_, nullptr, vek::method_run_script, profile ? 2 : 1, run);
  if (vek::status_failed(status)) return status;

  void *body = nullptr;
  status = data_->stream(stream_kind_body, &body);
  if (vek::status_failed(status)) return status;
  host_arg_item attach[2] = {vek::item_int(0, stream_kind_body), vek::item_object(0, body)};
  status = vek::kernel_call_method(tagset_, nullptr, method_attach_stream, 2, attach);
  attached_[stream_kind_body] = !vek::status_failed(status);
  return status;
}

void event_driver::build_variables(const output_event &event) {
  const auto &ids = event_variable_ids();
  for (const event_setting &s : event.vars)
    if (s.slot >= 0 && s.slot < event_variable_count && s.slot != event_var_event_name)
      variables_[s.slot] = event_value_item(ids[s.slot], s.value);
  variables_[event_var_event_name] =
      vek::item_text(ids[event_var_event_name], event.name.data(), text_length(event.name));
}

void event_driver::clear_variables(const output_event &event) {
  for (const event_setting &s : event.vars)
    if (s.slot >= 0 && s.slot < event_variable_count) variables_[s.slot] = host_arg_item{};
  /* The ones the tagset itself writes, for the event name and triggers. */
  for (int32_t slot : {event_var_event_name, event_var_empty, event_var_state, event_var_source})
    variables_[slot] = host_arg_item{};
}

void event_driver::build_style_items(const output_event &event) {
  style_items_.clear();
  style_texts_.clear();
  style_texts_.reserve(event.options.size());
  for (const event_setting &s : event.options) {
    if (s.slot < 0 || s.slot >= event_option_slots) continue;
    auto id = static_cast<uint16_t>(event_option_codes[s.slot]);
    if (const std::string *text = std::get_if<std::string>(&s.value)) {
      const std::string &kept = style_texts_.emplace_back(*text);
      style_items_.push_back(vek::item_text(id, kept.data(), text_length(kept)));
    } else {
      style_items_.push_back(event_value_item(id, s.value));
    }
  }
}

status_t event_driver::dispatch(const output_event &line) {
  if (tagset_ == nullptr) return vek::status_bad_request;
  status_t status = vek::status_ok;
  switch (line.kind) {
    case line_kind::event: status = dispatch_event(line); break;
    case line_kind::merge_options: status = hand_values(vek::method_merge_options, line.values); break;
    case line_kind::by_variables:
      if (data_ != nullptr) data_->by_group = line.values;
      status = hand_values(vek::method_set_byvars, line.values);
      break;
    case line_kind::push_stream: status = hand_stream(vek::method_push_stream, line.stream_kind); break;
    case line_kind::detach_stream:
      status = hand_stream(vek::method_detach_stream, line.stream_kind);
      break;
    case line_kind::event_object: status = event_object(line); break;
    case line_kind::ask: status = ask(tagset_, "the tagset", line.ask); break;
  }
  ++dispatched_;
  if (vek::status_failed(status)) ++failed_;
  return status;
}

status_t event_driver::hand_values(uint32_t method, const std::vector<named_value> &values) {
  void *collection = nullptr;
  status_t status = create_host_object(session_, "Collection", "AssociativeArray", {}, &collection);
  if (vek::status_failed(status)) return status;
  for (const named_value &v : values) {
    host_arg_item entry[2] = {vek::item_text(0, v.name.data(), text_length(v.name)),
                              event_value_item(0, v.value)};
    status = vek::kernel_call_method(collection, nullptr, vek::method_insert, 2, entry);
    if (vek::status_failed(status)) break;
  }
  if (!vek::status_failed(status)) {
    host_arg_item table = vek::item_object(0, collection);
    status = vek::kernel_call_method(tagset_, nullptr, method, 1, &table);
  }
  vek::object_term(collection);
  return status;
}

status_t event_driver::hand_stream(uint32_t method, int32_t kind) {
  if (method == vek::method_push_stream && !attached_[kind]) {
    void *stream = nullptr;
    status_t status = data_->stream(kind, &stream);
    if (vek::status_failed(status)) return status;
    host_arg_item attach[2] = {vek::item_int(0, kind), vek::item_object(0, stream)};
    status = vek::kernel_call_method(tagset_, nullptr, method_attach_stream, 2, attach);
    if (vek::status_failed(status)) return status;
    attached_[kind] = true;
  }
  host_arg_item item = vek::item_int(0, kind);
  return vek::kernel_call_method(tagset_, nullptr, method, 1, &item);
}

status_t event_driver::event_object(const output_event &line) {
  auto it = event_objects_.find(line.name);
  if (it == event_objects_.end()) {
    void *object = nullptr;
    status_t status = create_host_object(
        session_, "script", "event",
        {vek::item_text(0, line.name.data(), text_length(line.name)),
         vek::item_object(0, tagset_)},
        &object);
    if (vek::status_failed(status)) return status;
    it = event_objects_.emplace(line.name, object).first;
  }
  if (line.ask.empty()) return vek::status_ok;
  return ask(it->second, "the event object " + line.name, line.ask);
}

namespace {

/* An answer as the log shows it. */
std::string answer_text(const host_arg_item &item) {
  switch (vek::item_type_canonical(item.type)) {
    case vek::item_type_text:
      return "\"" + std::string(item.pointer ? static_cast<const char *>(item.pointer) : "",
                                item.value.counted.length) + "\"";
    case vek::item_type_double: {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.15g", item.value.d);
      return buffer;
    }
    case vek::item_type_int: return std::to_string(item.value.i);
    case vek::item_type_boolean: return item.value.counted.boolean ? "true" : "false";
    default: return "a value of type " + std::to_string(item.type);
  }
}

}  // namespace

status_t event_driver::ask(void *object, const std::string &whose,
                           const std::vector<std::string> &names) {
  status_t last = vek::status_ok;
  for (const std::string &name : names) {
    int32_t id = intern_name(name);
    if (id < 0) {
      session_.inserts().set_for(status_no_attribute_id, {name});
      return status_no_attribute_id;
    }
    host_arg_item query = vek::item_of(static_cast<uint16_t>(id), vek::item_type_double);
    status_t status = vek::kernel_call_method(object, nullptr, vek::method_get_script_attribute, 1,
                                              &query);
    if (vek::status_failed(status)) return status;
    session_.log().line("NOTE: The attribute " + std::string(id_name(static_cast<uint32_t>(id))) +
                        " of " + whose + " is " + answer_text(query) + ".");
    last = status;
  }
  return last;
}

status_t event_driver::dispatch_event(const output_event &event) {
  event_output_state *out = out_;
  data_->note_event(event);

  build_style_items(event);
  out->begin(style_items_.data(), static_cast<int32_t>(style_items_.size()));

  status_t status = vek::status_ok;
  if (!event.style.empty())
    status = out->push(event.style, style_items_.data(), static_cast<int32_t>(style_items_.size()),
                       true);
  if (!vek::status_failed(status)) {
    build_variables(event);
    host_arg_item items[4] = {
        vek::item_list(0, variables_.data(), event_variable_count),
        /* An event without options goes without the list. */
        out->current_is_empty() ? vek::item_list(0, nullptr, 0)
                                : vek::item_list(0, out->current(), event_option_count),
        vek::item_object(attr_event_output, event_output_),
        vek::item_list(attr_style_items, style_items_.data(),
                       static_cast<uint16_t>(style_items_.size())),
    };
    status = vek::kernel_call_method(tagset_, nullptr, method_do_event, 4, items);
    clear_variables(event);
  }
  out->end();
  return status;
}

void event_driver::finish() {
  if (tagset_ != nullptr) {
    data_->tagset = nullptr;
    vek::object_term(tagset_);
    tagset_ = nullptr;
  }
  if (output_data_ != nullptr) {
    vek::object_term(output_data_);
    output_data_ = nullptr;
    event_output_ = nullptr;
    data_ = nullptr;
    out_ = nullptr;
  }
  style_items_.clear();
  style_texts_.clear();
  event_objects_.clear();
  attached_ = {};
}

}  // namespace hk
