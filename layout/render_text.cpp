/*
 * Text lines, images, dates and page numbers: the text of a node joined
 * from its literals and variables, and the events that carry it.
 */
#include <strings.h>

#include <string>
#include <string_view>
#include <vector>

#include "frame/item_list.h"
#include "host/ids.h"
#include "host/services.h"
#include "layout/render.h"
#include "layout/render_ids.h"
#include "layout/style_lookup.h"

namespace vek {

namespace {

/* The text of a node and the items it keeps as attributes. */
struct node_text {
  // Literals and variable values joined in the order of the node's items, with no separator
  // between them.
  std::string text;
  std::vector<host_arg_item> kept;
  std::string_view last_piece;       /* the last text item: a variable's name or a literal */
};

struct line_styles {
  void *body = nullptr;              /* 5743 */
  void *page = nullptr;              /* 6014 */
};

status_t caller_styles(const layout_instance &l, line_styles *styles) {
  // Without a caller both styles stay null, so variables add nothing to the text and only literals
  // remain.
  if (l.caller == nullptr) return status_ok;
  host_arg_item items[2] = {item_of(item_body_style, item_type_object),
                            item_of(item_page_style, item_type_object)};
  status_t status = get_attributes(l.caller, 2, items);
  if (status_failed(status)) return status;
  // The type is checked again after the call, and a style that did not come back as an object
  // counts as absent.
  styles->body = items[0].type == item_type_object ? items[0].value.ptr : nullptr;
  styles->page = items[1].type == item_type_object ? items[1].value.ptr : nullptr;
  return status_ok;
}

std::string_view item_view(const host_arg_item &item) {
  const char *text = item_text_pointer(item);
  return text ? std::string_view(text, static_cast<size_t>(item_text_length(item)))
              : std::string_view();
}

/* A variable's value: in the page style while a page header or footer is
 * current, else (or when the page style lacks it) in the body style. */
std::string_view variable_value(const layout_instance &l, const line_styles &styles,
                                std::string_view name) {
  // A name the symbol table does not yield a key for gives an empty value, not an error.
  void *key = host_symbol_lookup(l.parent.symbols, name.data(), static_cast<int32_t>(name.size()));
  if (key == nullptr) return {};
  host_arg_item value{};
  // Goes by the current node, which walk_as_current sets to the root of the tree, and not by the
  // ancestors of the line being rendered.
  bool page_tree = l.current != nullptr &&
                   (l.current->kind == node_page_header || l.current->kind == node_page_footer);
  if (page_tree && styles.page != nullptr) value = style_value_lookup(styles.page, key, true);
  // Type 0 means nothing was found. A page style value of another type that is not text still
  // blocks the body style, and the result is empty.
  if (value.type == 0 && styles.body != nullptr) value = style_value_lookup(styles.body, key, true);
  if (item_type_canonical(value.type) != item_type_text) return {};
  return item_view(value);
}

node_text build_text(const layout_instance &l, const line_styles &styles, layout_node *node,
                     bool image) {
  node_text out;
  for_each_item(node->items, node->item_count, [&](host_arg_item &item) {
    // An image name is a literal only for images; in a text line the same item is kept as an
    // attribute.
    bool literal = item.id == attr_text || (image && item.id == item_image_name);
    if (literal && item_type_canonical(item.type) == item_type_text) {
      out.text += item_view(item);
      out.last_piece = item_view(item);
    } else if (item.id == item_variable && item_type_canonical(item.type) == item_type_text) {
      out.text += variable_value(l, styles, item_view(item));
      // For a variable this is its name, not its value, so that system_style can recognize names
      // such as _title1_.
      out.last_piece = item_view(item);
    } else {
      // Literal and variable items whose type is not text end up here as well.
      out.kept.push_back(item);
    }
  });
  return out;
}

bool same_nocase(std::string_view a, std::string_view b) {
  // The sizes are compared first, so strncasecmp reads no further than either view, neither of
  // which need end in a null byte.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

/* The System style a line without a style of its own gets from its last
 * text piece: _titleN_, _footnoteN_ (N 1 to 10) and _byline_. */
std::string system_style(int32_t kind, std::string_view piece) {
  const char *prefix = kind == node_title_line ? "_title" : kind == node_footnote_line ? "_footnote" : nullptr;
  if (prefix != nullptr) {
    const char *style = kind == node_title_line ? "SystemTitle" : "SystemFooter";
    for (int n = 1; n <= 10; ++n) {
      std::string name = std::string(prefix) + std::to_string(n) + "_";
      // The first style has no number: _title1_ gives SystemTitle, _title3_ gives SystemTitle3 and
      // _footnote10_ gives SystemFooter10. With _title11_ the loop runs out and no style is added.
      if (same_nocase(piece, name)) return n == 1 ? style : style + std::to_string(n);
    }
    return {};
  }
  if (kind == node_text_line && same_nocase(piece, "_byline_")) return "Byline";
  return {};
}

host_arg_item text_item(uint16_t id, const std::string &text) {
  // The item points at the string's characters, so the string must stay alive and unchanged until
  // the event has been sent.
  return item_text(id, text.data(), static_cast<uint16_t>(text.size()));
}

bool has_style_item(const std::vector<host_arg_item> &items) {
  for (const host_arg_item &item : items)
    if (item.id == attr_style) return true;
  return false;
}

/* 823 with open_items; 835; on 0 the text event and 837; then 825 for a
 * line that opened.  A failure of any of them is returned, the first one
 * winning; a warning of 823 or 835 ends the line as a success. */
status_t send_line(const layout_instance &l, int32_t open_count, host_arg_item *open_items,
                   host_arg_item *text_start, std::vector<host_arg_item> &text_items) {
  status_t status = send_event(l, layout_event_line_start, open_count, open_items);
  if (status_failed(status)) return status;
  if (status != status_ok) return status_ok;
  status_t result = status_ok;
  status_t started = send_event(l, layout_event_text_start, text_start ? 1 : 0, text_start);
  if (started == status_ok) {
    status_t sent = send_event(l, layout_event_text, static_cast<int32_t>(text_items.size()),
                               text_items.data());
    if (status_failed(sent)) result = sent;
    status_t ended = send_event(l, layout_event_text_end, 0, nullptr);
    if (status_failed(ended) && !status_failed(result)) result = ended;
  } else if (status_failed(started)) {
    result = started;
  }
  // Once the line has opened it is closed here even if its text failed, which keeps start and end
  // events paired.
  status_t closed = send_event(l, layout_event_line_end, 0, nullptr);
  if (status_failed(closed) && !status_failed(result)) result = closed;
  return result;
}

}  // namespace

status_t render_text_line(render_call &call, layout_node *node) {
  const layout_instance &l = *call.layout;
  line_styles styles;
  // Fetched before the node is looked at, so a failing caller is reported even for a line with no
  // items.
  status_t status = caller_styles(l, &styles);
  if (status_failed(status)) return status;
  if (node->item_count <= 0) return status_ok;
  node_text text = build_text(l, styles, node, false);
  // A line whose literals and variables all come out empty sends no events, not even those of its
  // container.
  if (text.text.empty()) return status_ok;
  layout_node *container = node->parent;
  // The container's items open the line, so a text node directly under any other kind is passed
  // over as a success.
  if (container == nullptr || container->kind != node_container) return status_ok;

  // Declared outside the if below because the style item points into it until send_line returns.
  std::string style;
  std::vector<host_arg_item> items;
  items.push_back(text_item(attr_text, text.text));
  items.insert(items.end(), text.kept.begin(), text.kept.end());
  // A style item on the node itself takes precedence; the system style is only a fallback.
  if (!has_style_item(text.kept)) {
    style = system_style(node->kind, text.last_piece);
    if (!style.empty()) items.push_back(text_item(attr_style, style));
  }
  return send_line(l, container->item_count, container->items, nullptr, items);
}

status_t render_image(render_call &call, layout_node *node) {
  const layout_instance &l = *call.layout;
  line_styles styles;
  status_t status = caller_styles(l, &styles);
  if (status_failed(status)) return status;
  node_text text = build_text(l, styles, node, true);
  // An image without a name is skipped and does not fail the render.
  if (text.text.empty()) return status_ok;
  std::vector<host_arg_item> items;
  // The joined name goes first, followed by the other items in their original order.
  items.push_back(text_item(item_image_name, text.text));
  items.insert(items.end(), text.kept.begin(), text.kept.end());
  return send_event(l, layout_event_image, static_cast<int32_t>(items.size()), items.data());
}

status_t render_date_or_page_number(render_call &call, layout_node *node) {
  const layout_instance &l = *call.layout;
  bool date = node->kind == node_date;
  host_arg_item open[2] = {item_text(attr_style, date ? "BodyDate" : "PageNo"),
                           item_int(item_line_kind, date ? 22 : 20)};
  std::vector<host_arg_item> items;
  // The marker itself is sent as the text. The node's own items follow unchanged, with no variable
  // lookup and without asking the caller for styles.
  items.push_back(item_text(attr_text, date ? "_date_" : "_pageno_"));
  for_each_item(node->items, node->item_count, [&](host_arg_item &item) { items.push_back(item); });
  // The style item is used twice: as the first of the two that open the line and as the one sent
  // when the text starts.
  return send_line(l, 2, open, &open[0], items);
}

}  // namespace vek
