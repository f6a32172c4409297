/*
 * Keeps a template's attribute settings by keyword, ignoring case, and finds the state record
 * behind a template object. A keyword can hold a style object and a plain value side by side, so
 * setting replaces within one kind while removal takes out both.
 */
#include "hostkernel/classes/template/template_state.h"

#include <strings.h>

#include "hostkernel/objects.h"
#include "hostkernel/session.h"

namespace hk {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// The name and the option bytes stay as they are; a caller that wants another name assigns it
// itself.
void template_state::clear_source() {
  description.assign("");
  notes.assign("");
  attributes.clear();
  variables.clear();
  symbols.reset();
  pending_attribute.clear();
}

void template_state::set_attribute(template_attribute value) {
  bool is_style = value.type == vek::item_type_object;
  for (template_attribute &a : attributes)
    if (same_name(a.name, value.name) && (a.type == vek::item_type_object) == is_style) {
      a = std::move(value);
      return;
    }
  attributes.push_back(std::move(value));
}

void template_state::remove_attribute(std::string_view name) {
  std::erase_if(attributes, [&](const template_attribute &a) { return same_name(a.name, name); });
}

template_state *template_state_of(void *object) {
  if (object == nullptr) return nullptr;
  session &s = session::current();
  // Climbs to TEMPLATE.TEMPLATE because the state pointer lies at that class's offset in the
  // instance, not at the derived class's.
  const host_class *c = s.objects().find(vek::object_class(object));
  while (c != nullptr && !(c->family == "TEMPLATE" && c->name == "TEMPLATE")) c = c->parent;
  if (c == nullptr) return nullptr;
  auto part = reinterpret_cast<vek::template_part *>(static_cast<char *>(object) +
                                                     c->record.instance_offset);
  return static_cast<template_state *>(part->reserved4[0]);
}

}  // namespace hk
