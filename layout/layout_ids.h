/*
 * The method and attribute ids of TEMPLATE.LAYOUT.
 */
#ifndef VEK_LAYOUT_LAYOUT_IDS_H
#define VEK_LAYOUT_LAYOUT_IDS_H

#include <cstdint>

namespace vek {

enum layout_method_id : uint32_t {
  layout_method_store = 183,
  layout_method_load = 184,
  layout_method_reduce = 262,
  layout_method_reset = 323,              /* nothing to do */
  layout_method_by_group = 431,
  layout_method_compile = 522,            /* registers the parse tables, then compiles */
  layout_method_select = 545,
  layout_method_render = 788,
  layout_method_source = 1810,            /* nothing to do */
  layout_method_page_header = 5748,
  layout_method_page_footer = 5749,
  layout_method_describe = 5966,
  layout_method_node_header = 6011,
  layout_method_node_footer = 6012,
};

/* Attributes answered by the getter: whether a tree or region exists. */
enum layout_attribute_id : uint16_t {
  layout_has_by_group = 5744,
  layout_has_page_header = 5745,
  layout_has_page_footer = 5746,
  layout_has_entry_list = 5747,
  layout_node_has_header = 6008,
  layout_node_has_footer = 6009,
};

}  // namespace vek

#endif
