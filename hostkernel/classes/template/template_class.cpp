/*
 * TEMPLATE.TEMPLATE: the parent of the template classes, and the template
 * compiler.  Its part of the instance data is vek::template_part: word 0
 * points at the template's option bits, word 2 is the output-delivery
 * context current when the template is made (none when no context is
 * open), word 3 the parse-table provider's callback handle (set by the
 * class below before it compiles), word 4 the template's own state
 * (template_state.h) and word 14 its symbol table.
 *
 * Methods: 522 compiles a source (template_compile.h); 262 runs the
 * actions every template shares (template_actions.h) and does nothing for
 * the others; 183 and 184 store and load the template's own part
 * (template_stored.h), ahead of what a derived class stores; 138, 296 and
 * 5617 answer the name, description and notes as host strings.
 */
#include <memory>
#include <string>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/parse_tables.h"
#include "host/template.h"
#include "hostkernel/callbacks.h"
#include "hostkernel/classes/host_classes.h"
#include "hostkernel/classes/template/grammar_view.h"
#include "hostkernel/classes/template/parse_driver.h"
#include "hostkernel/classes/template/scanner.h"
#include "hostkernel/classes/template/template_actions.h"
#include "hostkernel/classes/template/template_compile.h"
#include "hostkernel/classes/template/template_state.h"
#include "hostkernel/classes/template/template_stored.h"
#include "hostkernel/log.h"
#include "hostkernel/objects.h"
#include "hostkernel/output_contexts.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

using vek::host_arg_item;
using vek::method_binding;
using vek::status_t;

constexpr uint16_t attr_notes = 5617;

using parse_table_provider = vek::parse_table_descriptor *(*)(void *, void *, void *);

vek::template_part *part_of(void *object, const method_binding *binding) {
  return static_cast<vek::template_part *>(vek::instance_data(object, binding));
}

template_state *state_of(void *object, const method_binding *binding) {
  return object ? static_cast<template_state *>(part_of(object, binding)->reserved4[0]) : nullptr;
}

std::string class_name_of(void *object) {
  const host_class *c = session::current().objects().find(vek::object_class(object));
  return c ? c->full_name() : std::string("TEMPLATE.TEMPLATE");
}

status_t template_new(void *context, method_binding *binding, int64_t, int64_t count,
                      host_arg_item *items) {
  if (count < 1 || items == nullptr) return vek::status_bad_request;
  status_t status =
      vek::kernel_call_parent(context, binding, vek::method_new, static_cast<int32_t>(count), items);
  if (vek::status_failed(status)) return status;
  void *object = items[0].value.ptr;
  auto part = part_of(object, binding);
  template_state *state =
      session::current().states().attach(object, std::make_shared<template_state>());
  part->reserved4[0] = state;
  part->options = state->options;
  part->symbols = &state->symbols;
  part->delivery = current_output_context(session::current());
  for (int64_t i = 1; i < count; ++i)
    if (items[i].id == vek::attr_name && vek::item_type_canonical(items[i].type) == vek::item_type_text)
      state->name.assign(std::string_view(static_cast<const char *>(items[i].pointer),
                                          items[i].value.counted.length));
  return status;
}

status_t template_term(void *object, method_binding *binding, int64_t, int64_t count,
                       host_arg_item *items) {
  if (object != nullptr) {
    auto part = part_of(object, binding);
    part->reserved4[0] = nullptr;
    part->symbols = nullptr;
    part->options = nullptr;
    session::current().states().detach(object);
  }
  return vek::kernel_call_parent(object, binding, vek::method_term, static_cast<int32_t>(count),
                                 items);
}

/* Logs an error line and keeps it in the source record. */
status_t report(template_source &source, std::string line, status_t status) {
  source.error = line;
  session::current().log().line(line);
  return status;
}

status_t template_compile(void *object, method_binding *binding, int64_t, int64_t count,
                          host_arg_item *items) {
  if (count < 1 || items == nullptr || items[0].value.ptr == nullptr) return vek::status_bad_request;
  auto source = static_cast<template_source *>(items[0].value.ptr);
  template_state *state = state_of(object, binding);
  if (state == nullptr) return vek::status_bad_request;
  source->statements = 0;
  source->error.clear();
  const callback *provider = find_callback(part_of(object, binding)->provider);
  if (provider == nullptr)
    return report(*source, "ERROR: The template class " + class_name_of(object) +
                               " gave no parse tables.", status_template_no_tables);
  auto routine = reinterpret_cast<parse_table_provider>(provider->routine);
  const vek::parse_table_descriptor *tables = routine(provider->environment, object, nullptr);
  grammar_view grammar;
  std::string why;
  if (!grammar.check(tables, &why))
    return report(*source, "ERROR: The parse tables of " + class_name_of(object) +
                               " do not hold together: " + why + ".", status_template_tables);
  state->clear_source();
  if (!source->name.empty()) state->name.assign(source->name);
  template_scanner scanner(grammar, source->text);
  parse_outcome outcome = parse_source(grammar, scanner, object, source->production_counts);
  source->statements = outcome.statements;
  if (vek::status_failed(outcome.status))
    return report(*source, "ERROR: " + std::string(source->file) + ":" +
                               std::to_string(outcome.at.line) + ":" +
                               std::to_string(outcome.at.column) + ": " + outcome.message,
                  outcome.status);
  return vek::status_ok;
}

status_t template_reduce(void *object, method_binding *binding, int64_t, int64_t count,
                         host_arg_item *items) {
  if (count < 3 || items == nullptr) return vek::status_bad_request;
  auto context = static_cast<vek::parse_context *>(items[0].value.ptr);
  auto record = static_cast<const vek::reduce_action_record *>(items[2].value.ptr);
  template_state *state = state_of(object, binding);
  template_scanner *scanner = context ? template_scanner::of(context->scanner) : nullptr;
  if (record == nullptr || state == nullptr || scanner == nullptr || record->count < 0)
    return vek::status_bad_request;
  std::span<const int16_t> values(reinterpret_cast<const int16_t *>(record + 1),
                                  static_cast<size_t>(record->count));
  return run_template_action(object, *state, *scanner, record->action, values);
}

status_t template_store(void *object, method_binding *binding, int64_t, int64_t count,
                        host_arg_item *items) {
  template_state *state = state_of(object, binding);
  if (state == nullptr || count < 1 || items == nullptr) return vek::status_bad_request;
  return store_template_part(*state, items[0].value.ptr, count > 1 ? items[1].value.ptr : nullptr);
}

status_t template_load(void *object, method_binding *binding, int64_t, int64_t count,
                       host_arg_item *items) {
  template_state *state = state_of(object, binding);
  if (state == nullptr || count < 1 || items == nullptr || items[0].value.ptr == nullptr)
    return vek::status_bad_request;
  void *pool = static_cast<void **>(object)[2];
  return load_template_part(*state, static_cast<vek::store_stream *>(items[0].value.ptr), pool,
                            count > 1 ? items[1].value.ptr : nullptr);
}

status_t template_get(void *object, method_binding *binding, int64_t, int64_t,
                      host_arg_item *item) {
  template_state *state = state_of(object, binding);
  if (state == nullptr || item == nullptr) return vek::status_no_such_attribute;
  const owned_host_string *text = nullptr;
  switch (item->id) {
    case vek::attr_name: text = &state->name; break;
    case vek::attr_description: text = &state->description; break;
    case attr_notes: text = &state->notes; break;
    default: return vek::status_no_such_attribute;
  }
  item->type = vek::item_type_host_string;
  item->value.ptr = const_cast<host_string *>(&text->record);
  return vek::status_ok;
}

}  // namespace

void define_template(session &s) {
  object_system &objects = s.objects();
  host_class *c = objects.define("TEMPLATE", "TEMPLATE", "BASE.OBJECT",
                                 static_cast<int32_t>(vek::template_part_size), 0, nullptr);
  objects.install(c, vek::method_new, template_new, vek::install_kind_constructor);
  objects.install(c, vek::method_term, template_term, vek::install_kind_method);
  objects.install(c, method_compile_template, template_compile, vek::install_kind_method);
  objects.install(c, method_reduce_action, template_reduce, vek::install_kind_method);
  objects.install(c, vek::method_store, template_store, vek::install_kind_method);
  objects.install(c, vek::method_load, template_load, vek::install_kind_method);
  for (uint32_t id : {uint32_t{vek::attr_name}, uint32_t{vek::attr_description}, uint32_t{attr_notes}})
    objects.install(c, id, template_get, vek::install_kind_getter);
  define_template_query(s, c);
}

}  // namespace hk
