/*
 * What a template object holds of its own (TEMPLATE.TEMPLATE's part): its
 * name, description (LABEL=) and notes, its attribute settings in the
 * order given, its declared variables and the symbol table over them.
 * Word 4 of the instance data points at it; the session keeps it.
 */
#ifndef VEK_HOSTKERNEL_CLASSES_TEMPLATE_TEMPLATE_STATE_H
#define VEK_HOSTKERNEL_CLASSES_TEMPLATE_TEMPLATE_STATE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/dispatch.h"
#include "host/template.h"
#include "hostkernel/classes/template/symbol_table.h"
#include "hostkernel/host_strings.h"

namespace hk {

/* An attribute's value: a text, an integer (flags) or a style object. */
struct template_attribute {
  std::string name;                 /* the keyword, in capitals */
  uint16_t type = 20;               /* 20 text, 3 integer, 12 style object */
  std::string text;
  int32_t number = 0;
  void *style = nullptr;
};

enum variable_kind : int32_t {
  variable_dynamic = 1,
  variable_macro = 2,
  variable_nmacro = 3,
};

struct template_variable {
  std::string name;
  int32_t kind = variable_dynamic;
  bool has_default = false;
  std::string default_value;
  std::string label;
};

struct template_state {
  owned_host_string name, description, notes;
  std::vector<template_attribute> attributes;
  std::vector<template_variable> variables;
  symbol_table symbols;
  std::string pending_attribute;    /* the keyword action 4:1 noted */
  uint8_t options[8] = {};          /* word 0 points here */

  void clear_source();
  /* Sets an attribute: replaces the first of its name holding the same
   * kind of value (a style object or not), or adds it. */
  void set_attribute(template_attribute value);
  void remove_attribute(std::string_view name);
};

/* The state of a template object (any class below TEMPLATE.TEMPLATE). */
template_state *template_state_of(void *object);

}  // namespace hk

#endif
