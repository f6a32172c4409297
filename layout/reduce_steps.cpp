/*
 * The tree steps that several reduce actions share.
 */
#include "layout/layout_status.h"
#include "layout/node_append.h"
#include "layout/node_items.h"
#include "layout/reduce_call.h"

namespace vek {

namespace {

// Grows the layout's node trees one step at a time. append_under adds a node and hands it back.
// make_region and ensure_cell decide where a node belongs and move layout.current to the one they
// made, so that the next step appends beneath it. A failed status is returned at once and must be
// checked before the new node is used.
constexpr uint16_t attr_region_flag = 103;
constexpr uint16_t attr_root_region = 5753;

// Kinds that do not take a region directly: make_region puts a cell between them and the new
// region.
bool region_holder(const layout_node *node) {
  switch (node->kind) {
    case node_region: case node_page_header: case node_page_footer: case node_by_group:
      return true;
    default:
      return false;
  }
}

/* Roots of trees that hang beside the root region tree or a region. */
bool beside_root(const layout_node *node) {
  // Tests a numeric range, so the result depends on the order of the kinds in the enum.
  return node->kind >= node_page_header && node->kind <= node_by_group;
}

}  // namespace

std::string_view reduce_call::token_text() const {
  // The view points into the token's text and copies nothing, so it is valid only as long as that
  // text.
  if (token == nullptr || token->text == nullptr) return {};
  return std::string_view(token->text, token->length);
}

bool reduce_call::token_quoted() const {
  return token != nullptr && token->token_class == token_class_quoted;
}

layout_node *reduce_target(const layout_instance &layout) {
  layout_node *last = layout.current ? last_child(layout.current) : nullptr;
  return last ? last : layout.current;
}

status_t append_under(reduce_call &c, layout_node *parent, int32_t kind, layout_node **made) {
  // Without a parent, node_append works on layout.current itself, and the new node is read back
  // from there. With one, it gets the local pointer, and the new node is the parent's last child.
  layout_node **cell = parent ? &parent : &c.layout.current;
  if (parent != nullptr && parent->level >= layout_node_level_limit)
    return layout_refuse(status_nesting_too_deep, std::to_string(layout_node_level_limit));
  status_t status = node_append(cell, kind, c.environment);
  if (status_failed(status)) return status;
  *made = parent ? last_child(parent) : c.layout.current;
  return status_ok;
}

status_t make_region(reduce_call &c) {
  layout_instance &layout = c.layout;
  layout_node *holder = layout.current;
  if (holder == nullptr) holder = layout.root;
  status_t status = status_ok;
  // The root counts as a holder whatever its kind, so a second region under it gives region, cell,
  // region.
  if (holder != nullptr && (region_holder(holder) || holder == layout.root)) {
    layout_node *cell = nullptr;
    if (status_failed(status = append_under(c, holder, node_cell, &cell))) return status;
    layout.current = holder = cell;
  }
  layout_node *region = nullptr;
  if (status_failed(status = append_under(c, holder, node_region, &region))) return status;
  layout.current = region;
  if (status_failed(status = node_add_int(region, attr_region_flag, 1))) return status;
  // Only the first region made without a parent becomes the root; later ones leave layout.root
  // alone.
  if (layout.root == nullptr && region->parent == nullptr) {
    layout.root = region;
    status = node_add_int(region, attr_root_region, 1);
  }
  return status;
}

status_t ensure_region(reduce_call &c) {
  return c.layout.current != nullptr ? status_ok : make_region(c);
}

status_t ensure_cell(reduce_call &c) {
  layout_node *current = c.layout.current;
  if (current == nullptr || (current->flags & node_flag_advance) || current->kind == node_cell)
    return status_ok;
  layout_node *cell = nullptr;
  status_t status = append_under(c, current, node_cell, &cell);
  if (!status_failed(status)) c.layout.current = cell;
  return status;
}

layout_node *enclosing_region(layout_node *node) {
  for (; node != nullptr; node = node->parent) {
    // Tested before beside_root, so a region inside a page header is found before the header ends
    // the climb.
    if (node->kind == node_region) return node;
    if (beside_root(node)) return nullptr;
  }
  return nullptr;
}

std::string_view unquoted(std::string_view text, std::string &scratch) {
  if (text.size() < 2 || (text.front() != '\'' && text.front() != '"') ||
      text.back() != text.front())
    return text;
  char quote = text.front();
  std::string_view inside = text.substr(1, text.size() - 2);
  // With no inner quote the result is a view of text; otherwise it is a view of scratch, which
  // must then outlive it unchanged.
  if (inside.find(quote) == std::string_view::npos) return inside;
  scratch.clear();
  scratch.reserve(inside.size());
  for (size_t i = 0; i < inside.size(); ++i) {
    scratch += inside[i];
    // A doubled quote is kept once: for 'it''s' the first inner quote is copied and the second
    // skipped, giving it's.
    if (inside[i] == quote && i + 1 < inside.size() && inside[i + 1] == quote) ++i;
  }
  return scratch;
}

}  // namespace vek
