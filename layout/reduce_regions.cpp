/*
 * The region statements: REGION and ENDREGION (action 15); the page-header,
 * page-footer and by-group regions (16 to 18), each a tree of its own; the
 * header and footer regions of a region (19, 20), hung beside it.  Every
 * region statement but REGION is closed by its END statement, which makes
 * the node current before it current again; an END that closes no open
 * statement of its kind is an error.
 */
#include "layout/layout_status.h"
#include "layout/node_append.h"
#include "layout/node_items.h"
#include "layout/reduce_call.h"

namespace vek {

namespace {

constexpr uint16_t attr_region_role = 3081;
constexpr uint16_t attr_region_flag = 103;
constexpr uint16_t attr_region_footer = 1587;
constexpr uint16_t attr_region_place = 6013;
constexpr uint16_t attr_width = 278;

struct region_item {
  uint16_t id;
  int32_t value;
};

struct region_statement {
  const char *opening;
  const char *closing;
  int32_t kind;
  region_item items[4];
  int item_count;
};

/* Actions 16 to 20, by action - 16. */
constexpr region_statement statements[] = {
    {"PAGEHEADERREGION", "ENDPAGEHEADERREGION", node_page_header,
     {{attr_region_role, 1}, {attr_region_flag, 1}, {attr_region_place, 32}}, 3},
    {"PAGEFOOTERREGION", "ENDPAGEFOOTERREGION", node_page_footer,
     {{attr_region_role, 3}, {attr_region_flag, 1}, {attr_region_footer, 1},
      {attr_region_place, 65536}}, 4},
    {"BYGROUPREGION", "ENDBYGROUPREGION", node_by_group,
     {{attr_region_role, 3}, {attr_region_flag, 1}, {attr_region_place, 64},
      {attr_region_role, 3}}, 4},
    {"HEADERREGION", "ENDHEADERREGION", node_header_region,
     {{attr_region_role, 1}, {attr_region_flag, 1}, {attr_region_place, 16384}}, 3},
    {"FOOTERREGION", "ENDFOOTERREGION", node_footer_region,
     {{attr_region_role, 3}, {attr_region_flag, 1}, {attr_region_footer, 1},
      {attr_region_place, 32768}}, 4},
};

const region_statement &statement_of(const reduce_call &c) { return statements[c.action - 16]; }

/* The items of a region statement; a header or footer region's width comes
 * before its place. */
status_t add_region_items(reduce_call &c, layout_node *node, const region_statement &s,
                          bool beside) {
  status_t status = status_ok;
  for (int i = 0; i < s.item_count && !status_failed(status); ++i) {
    if (beside && s.items[i].id == attr_region_place)
      status = node_add_text(node, attr_width, "100%", c.environment);
    if (!status_failed(status)) status = node_add_int(node, s.items[i].id, s.items[i].value);
  }
  return status;
}

status_t close_region(reduce_call &c) {
  const region_statement &s = statement_of(c);
  if (!pop_open_region(c.layout, c.action))
    return layout_refuse(status_end_unmatched, s.closing, s.opening);
  return status_ok;
}

}  // namespace

status_t reduce_region(reduce_call &c) {
  if (c.value == 1) return make_region(c);
  if (c.value != 2) return status_ok;
  layout_node *region = enclosing_region(c.layout.current);
  if (region == nullptr) return layout_refuse(status_no_enclosing_region, "ENDREGION");
  layout_node *up = region->parent;
  if (up != nullptr && up->kind == node_cell && up->parent != nullptr) up = up->parent;
  c.layout.current = up ? up : region;   /* the root region stays current */
  return status_ok;
}

status_t reduce_saved_region(reduce_call &c) {
  if (c.value == 2) return close_region(c);
  if (c.value != 1) return status_ok;
  const region_statement &s = statement_of(c);
  layout_node **tree = s.kind == node_page_header   ? &c.layout.page_header
                       : s.kind == node_page_footer ? &c.layout.page_footer
                                                    : &c.layout.by_group;
  status_t status = push_open_region(c.layout, c.environment, c.action);
  if (status_failed(status)) return status;
  if (*tree == nullptr && status_failed(status = node_append(tree, s.kind, c.environment)))
    return status;
  c.layout.current = *tree;
  return add_region_items(c, *tree, s, false);
}

status_t reduce_beside_region(reduce_call &c) {
  if (c.value == 2) return close_region(c);
  if (c.value != 1) return status_ok;
  const region_statement &s = statement_of(c);
  layout_node *region = enclosing_region(c.layout.current);
  if (region == nullptr) return layout_refuse(status_no_enclosing_region, s.opening);
  bool header = s.kind == node_header_region;
  layout_node **cell = header ? &region->header_region : &region->footer_region;
  if (*cell == nullptr && region->level >= layout_node_level_limit)
    return layout_refuse(status_nesting_too_deep, std::to_string(layout_node_level_limit));
  status_t status = push_open_region(c.layout, c.environment, c.action);
  if (status_failed(status)) return status;
  region->flags |= header ? node_flag_header_region : node_flag_footer_region;
  if (*cell == nullptr) {
    if (status_failed(status = node_append(cell, s.kind, c.environment))) return status;
    (*cell)->level = region->level + 1;
  }
  c.layout.current = *cell;
  return add_region_items(c, *cell, s, true);
}

}  // namespace vek
