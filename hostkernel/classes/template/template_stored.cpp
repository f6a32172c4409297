/*
 * Writes a template's own part as a flat run of typed values and reads it back in the same order.
 * A small writer and a small reader wrap the stream calls and remember a failure, after which they
 * no longer touch the stream, so the storing code needs no check after each value. No field names
 * are written, so the store and load functions must change together.
 */
#include "hostkernel/classes/template/template_stored.h"

#include <string>

#include "host/item.h"
#include "host/services.h"
#include "hostkernel/classes/template/template_state.h"
#include "hostkernel/store_values.h"

namespace hk {

vek::status_t host_stream_write_value(void *stream, const vek::host_arg_item *item, void *context);
vek::status_t host_stream_read_value(vek::store_stream *stream, vek::host_arg_item *item,
                                     void *pool_handle, void *context, int32_t, int32_t, int32_t);

namespace {

/* The most attributes or variables a stored template may claim. */
constexpr int32_t stored_entry_limit = 65535;

class part_writer {
 public:
  part_writer(void *stream, void *context) : stream_(stream), context_(context) {}

  void text(std::string_view t) {
    // The item's length has 16 bits, so the size is tested before the cast; the failed status then
    // keeps every later value out of the stream.
    if (t.size() > static_cast<size_t>(stored_text_limit)) {
      status_ = status_stored_text_too_long;
      return;
    }
    put(vek::item_text(0, t.data(), static_cast<uint16_t>(t.size())));
  }
  void number(int32_t n) { put(vek::item_int(0, n)); }
  void put(const vek::host_arg_item &item) {
    if (vek::status_failed(status_)) return;
    status_ = host_stream_write_value(stream_, &item, context_);
  }
  vek::status_t status() const { return status_; }

 private:
  void *stream_;
  void *context_;
  vek::status_t status_ = vek::status_ok;
};

class part_reader {
 public:
  part_reader(vek::store_stream *stream, void *pool, void *context)
      : stream_(stream), pool_(pool), context_(context) {}

  bool item(vek::host_arg_item *out) {
    if (vek::status_failed(status_)) return false;
    *out = vek::host_arg_item{};
    status_ = host_stream_read_value(stream_, out, pool_, context_, 0, 0, 0);
    return !vek::status_failed(status_);
  }
  bool text(std::string *out) {
    vek::host_arg_item it;
    if (!item(&it)) return false;
    if (it.type != vek::item_type_text) return damaged();
    out->assign(it.pointer ? static_cast<const char *>(it.pointer) : "", it.value.counted.length);
    return true;
  }
  // Both bounds are inclusive: with 0 and 1, a stored 2 counts as damage, as does a value of
  // another type, and out is then left unchanged.
  bool number(int32_t *out, int32_t low, int32_t high) {
    vek::host_arg_item it;
    if (!item(&it)) return false;
    if (it.type != vek::item_type_int || it.value.i < low || it.value.i > high) return damaged();
    *out = it.value.i;
    return true;
  }
  // Returns false so that a failed check can set the status and leave in one statement.
  bool damaged() {
    status_ = status_stored_value_damaged;
    return false;
  }
  vek::status_t status() const { return status_; }

 private:
  vek::store_stream *stream_;
  void *pool_;
  void *context_;
  vek::status_t status_ = vek::status_ok;
};

}  // namespace

vek::status_t store_template_part(const template_state &state, void *stream, void *context) {
  part_writer w(stream, context);
  w.text(state.name.text);
  w.text(state.description.text);
  w.text(state.notes.text);
  w.number(static_cast<int32_t>(state.attributes.size()));
  for (const template_attribute &a : state.attributes) {
    w.text(a.name);
    // The item type alone tells the reader which of the three kinds follows, so no kind is written
    // beside the value.
    if (a.type == vek::item_type_object) w.put(vek::item_object(0, a.style));
    else if (a.type == vek::item_type_int) w.number(a.number);
    else w.text(a.text);
  }
  w.number(static_cast<int32_t>(state.variables.size()));
  for (const template_variable &v : state.variables) {
    w.text(v.name);
    w.number(v.kind);
    w.number(v.has_default ? 1 : 0);
    w.text(v.default_value);
    w.text(v.label);
  }
  return w.status();
}

vek::status_t load_template_part(template_state &state, vek::store_stream *stream, void *pool,
                                 void *context) {
  part_reader r(stream, pool, context);
  // Everything is read into locals first, so a failed read returns with state still as it was.
  std::string name, description, notes;
  std::vector<template_attribute> attributes;
  std::vector<template_variable> variables;
  int32_t count = 0;
  if (!r.text(&name) || !r.text(&description) || !r.text(&notes)) return r.status();
  if (!r.number(&count, 0, stored_entry_limit)) return r.status();
  for (int32_t i = 0; i < count; ++i) {
    template_attribute a;
    vek::host_arg_item value;
    if (!r.text(&a.name) || !r.item(&value)) return r.status();
    // The comma sets the damaged status first and then returns it.
    if (a.name.empty()) return r.damaged(), r.status();
    a.type = value.type;
    if (value.type == vek::item_type_text) {
      a.text.assign(value.pointer ? static_cast<const char *>(value.pointer) : "",
                    value.value.counted.length);
    } else if (value.type == vek::item_type_int) {
      a.number = value.value.i;
    } else if (value.type == vek::item_type_object && value.value.ptr != nullptr) {
      // Only the pointer is kept; the style object itself stays with the pool.
      a.style = value.value.ptr;
    } else {
      // A null style object or a value of another type ends the load.
      return r.damaged(), r.status();
    }
    attributes.push_back(std::move(a));
  }
  if (!r.number(&count, 0, stored_entry_limit)) return r.status();
  for (int32_t i = 0; i < count; ++i) {
    template_variable v;
    int32_t has_default = 0;
    if (!r.text(&v.name) || !r.number(&v.kind, variable_dynamic, variable_nmacro) ||
        !r.number(&has_default, 0, 1) || !r.text(&v.default_value) || !r.text(&v.label))
      return r.status();
    if (v.name.empty()) return r.damaged(), r.status();
    v.has_default = has_default != 0;
    variables.push_back(std::move(v));
  }
  // No step from here on returns an error. The old symbols are dropped before the new variables
  // are declared in their stored order; clear_source keeps the old name, so the name is replaced
  // separately.
  state.clear_source();
  state.name.assign(name);
  state.description.assign(description);
  state.notes.assign(notes);
  state.attributes = std::move(attributes);
  state.variables = std::move(variables);
  for (const template_variable &v : state.variables) state.symbols.declare(v.name);
  return vek::status_ok;
}

}  // namespace hk
