/*
 * The instance data of a TEMPLATE.LAYOUT object: the parent template's part,
 * then the layout's own trees and render state.
 */
#ifndef VEK_LAYOUT_INSTANCE_H
#define VEK_LAYOUT_INSTANCE_H

#include <cstddef>
#include <cstdint>

#include "host/template.h"
#include "layout/layout_node.h"

namespace vek {

struct build_state;

constexpr int32_t layout_instance_size = 368;

struct layout_instance {
  template_part parent;              /* 0: laid out and filled by the parent */
  void *caller;                      /* item 443 of render and describe */
  layout_node *root;                 /* root region tree (kind 0) */
  layout_node *current;              /* the node statements add to */
  layout_node *entry_list;           /* kind 12 */
  layout_node *page_header;          /* kind 13 */
  layout_node *page_footer;          /* kind 14 */
  layout_node *by_group;             /* kind 17 */
  void *entry_selection;             /* the compiled entry selection */
  layout_node *saved_current;        /* current node before a page or by-group region */
  uint16_t document_name_length;     /* item 6010 of render */
  const char *document_name;
  int32_t render_depth;              /* render nesting counter */
  struct build_state *building;      /* what the statements being compiled keep open */
};
static_assert(offsetof(layout_instance, caller) == template_part_size);
static_assert(sizeof(layout_instance) <= layout_instance_size);

}  // namespace vek

#endif
