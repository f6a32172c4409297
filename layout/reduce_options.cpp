/*
 * Options of the layout statements: the option values after "/" (action
 * 32), ADVANCE= and TYPE= (33, 34), and STYLE= with a style name (31) or
 * bracketed overrides (30).  The items go to the current node, a style to
 * the target.
 */
#include <algorithm>
#include <cstring>

#include "frame/dispatch.h"
#include "host/ids.h"
#include "host/services.h"
#include "layout/layout_status.h"
#include "layout/node_items.h"
#include "layout/reduce_call.h"

namespace vek {

namespace {

constexpr uint16_t attr_style_name = 380;
constexpr uint16_t attr_style_overrides = 1830;
constexpr uint16_t attr_advance = 5719;
constexpr uint16_t attr_major_order = 981;
constexpr uint16_t attr_store = 284;
constexpr uint16_t attr_level = 148;
constexpr uint16_t attr_owned = 1976;
constexpr uint32_t method_read_overrides = 1825;
// Bytes kept free behind a number for its unit: "12.5" gets a block of 4 + 4 + 1 = 9 bytes.
constexpr size_t unit_room = 4;

/* The option ids of action 32's first value, 1 to 19. */
constexpr uint16_t option_ids[] = {
    0,    278,  924, 3110, 3109, 373,  2352, 3108, 3107, 376,
    1371, 842,  843, 2921, 1101, 1050, 1051, 371,  273,  274,
};

// Options 9 to 14 belong to a cell, so reduce_option calls open_cell before it stores them.
constexpr int16_t first_cell_option = 9, last_cell_option = 14;
// These two store 1 whatever the action's second value says.
constexpr int16_t chain_option = 13, continue_option = 14;

// How an option's value arrives, taken from the action's second value. A measure takes two calls:
// value_number stores the digits as text, then value_unit extends that same item.
enum option_value : int16_t {
  value_integer = 0,
  value_number = 1,
  value_unit = 2,
  value_flag = 3,
  value_character = 4,
};

/* The first cell option of a statement makes its cell under the current
 * node; the others go to that cell. */
status_t open_cell(reduce_call &c) {
  build_state *state = layout_build_state(c.layout, c.environment);
  if (state == nullptr) return status_out_of_memory;
  if (state->statement_cell) return status_ok;
  layout_node *cell = nullptr;
  status_t status = append_under(c, c.layout.current, node_cell, &cell);
  if (status_failed(status)) return status;
  c.layout.current = cell;
  // Set only once the cell exists, so a failed append does not count as one. Actions 2 and 3 clear
  // it, which lets the next statement open a cell of its own.
  state->statement_cell = true;
  return status_ok;
}

// Writes the unit straight behind the number in its block: "12" and "cm" become "12cm". Only the
// node's last item is looked at, so no other item may be added to the node between the number and
// its unit.
status_t add_unit(reduce_call &c, layout_node *node) {
  host_arg_item *last = node->item_count > 0 ? &node->items[node->item_count - 1] : nullptr;
  std::string_view unit = c.token_text();
  // Here unused holds the block's size, and >= keeps a byte back for the NUL. With "12.5" in 9
  // bytes, a unit of four characters gives 8 and fits; one of five gives 9 and is refused.
  if (last == nullptr || last->type != item_type_text || last->pointer == nullptr ||
      last->value.counted.length + unit.size() >= last->value.counted.unused)
    return status_bad_request;
  char *text = static_cast<char *>(last->pointer);
  // No NUL is written, because the block came zero-filled and the check above left a byte behind
  // the unit.
  std::memcpy(text + last->value.counted.length, unit.data(), unit.size());
  last->value.counted.length = static_cast<uint16_t>(last->value.counted.length + unit.size());
  return status_ok;
}

// Stores just the first byte of the unquoted token, so "center" gives c. Quotes with nothing
// between them leave no byte to take and are refused.
status_t add_character(reduce_call &c, layout_node *node, uint16_t id) {
  std::string scratch;
  std::string_view inside = unquoted(c.token_text(), scratch);
  if (inside.empty()) return layout_refuse(status_empty_justification, c.token_text());
  host_arg_item item = item_of(id, item_type_char);
  item.value.c = static_cast<int8_t>(inside[0]);
  return node_add_item(node, item);
}

}  // namespace

status_t reduce_option(reduce_call &c) {
  // Keeps the index within option_ids, whose entry 0 is a filler. Other values, including the -1
  // of a missing one, are ignored without an error.
  if (c.value < 1 || c.value > 19) return status_ok;
  uint16_t id = option_ids[c.value];
  int16_t how = c.second;
  if (c.value == chain_option || c.value == continue_option) how = value_flag;
  status_t status = status_ok;
  if (c.value >= first_cell_option && c.value <= last_cell_option &&
      status_failed(status = open_cell(c)))
    return status;
  // Read after open_cell, which may have made a new cell current; the option must land on that
  // cell.
  layout_node *node = c.layout.current;
  if (node == nullptr) return status_bad_request;
  switch (how) {
    case value_integer: {
      int32_t number = 0;
      if (status_failed(status = scan_integer(c, &number))) return status;
      return node_add_int(node, id, number);
    }
    case value_number:
      return node_add_text(node, id, c.token_text(), c.environment,
                           c.token_text().size() + unit_room + 1);
    case value_unit:
      return add_unit(c, node);
    case value_flag:
      return node_add_int(node, id, 1);
    case value_character:
      return add_character(c, node, id);
    // A second value of -1 stores no item, but a cell opened above stays current.
    default:
      return status_ok;
  }
}

status_t reduce_advance(reduce_call &c) {
  layout_node *node = c.layout.current;
  if (node == nullptr) return status_bad_request;
  status_t status = node_add_int(node, attr_advance, c.value);
  // The flag follows only a stored item and a positive value; 0 is recorded without it. Once set,
  // it keeps reduce_image and ensure_cell from making a cell under this node.
  if (!status_failed(status) && c.value > 0) node->flags |= node_flag_advance;
  return status;
}

status_t reduce_major_order(reduce_call &c) {
  if (c.layout.current == nullptr) return status_bad_request;
  return node_add_int(c.layout.current, attr_major_order, c.value);
}

// The name lives in the node's own name array rather than in a pool block, and the item refers to
// it there.
status_t reduce_style_name(reduce_call &c) {
  layout_node *target = reduce_target(c.layout);
  if (target == nullptr) return status_bad_request;
  std::string_view name = c.token_text();
  // A name longer than the array is cut to fit; the item carries the length, so no NUL is added.
  size_t length = std::min(name.size(), layout_node_name_size);
  std::memcpy(target->name, name.data(), length);
  return node_add_item(target, item_text(attr_style_name, target->name,
                                         static_cast<uint16_t>(length)));
}

status_t reduce_style_override(reduce_call &c) {
  layout_node *target = reduce_target(c.layout);
  if (target == nullptr || c.parse == nullptr) return status_bad_request;
  // Checked before any work, since the item is added last: a full node is refused before a style
  // object is created and the scanner is handed on.
  if (target->item_count >= static_cast<int32_t>(layout_node_item_capacity))
    return status_node_full;
  static const char closing_brace[] = "}", closing_bracket[] = "]";
  const char *closing = c.value == 2 ? closing_bracket : closing_brace;
  void *scanner = c.parse->scanner;
  scanner_token_record(scanner);

  // The lengths 8 and 5 passed below leave out the NUL and must change with these texts.
  static const char family[] = "template", klass[] = "style";
  void *pool = static_cast<host_object *>(c.object)->pool;
  host_arg_item create[7] = {
      item_text(attr_family, family, 8),
      item_text(attr_class, klass, 5),
      item_object(attr_out, nullptr),
      item_pointer(attr_pool, pool),
      item_object(attr_store, host_item_store_get(c.object, c.binding, nullptr, 0)),
      item_int(attr_level, -1),
      item_boolean(attr_owned, true),
  };
  status_t status = kernel_call_method(class_manager_long(c.object), nullptr,
                                       method_create_object, 7, create);
  if (status_failed(status)) return status;
  // The create call answers through its third item, which is read only after the status check.
  void *style = create[2].value.ptr;
  host_arg_item read[4] = {item_pointer(0, scanner), item_text(0, closing, 1),
                           item_boolean(0, false), item_boolean(0, true)};
  status = kernel_call_method(style, nullptr, method_read_overrides, 4, read);
  if (status_failed(status)) return status;
  return node_add_item(target, item_object(attr_style_overrides, style));
}

}  // namespace vek
