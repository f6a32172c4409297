/*
 * Method 545: the entry selection, compiled by the host.
 */
#include "layout/entry_selection.h"

#include <vector>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/services.h"
#include "layout/instance.h"
#include "layout/layout_ids.h"
#include "layout/layout_methods.h"
#include "layout/method_trace.h"
#include "layout/render_ids.h"
#include "layout/render_methods.h"
#include "layout/translate_chars.h"
#include "script/host_pool.h"

namespace vek {

namespace {

// Returned by layout_select_entries when entry_selection_text gives false, so nothing is compiled
// from a text that is over the limit.
constexpr status_t status_selection_too_long = status_code(0x800010A3u);
constexpr int32_t expression_text_limit = 256;

/* "\" becomes "." and "'" doubles. */
void append_path(std::string &out, const host_arg_item &item) {
  // A null text counts as length 0, so the path becomes an empty quoted string.
  const char *text = item_text_pointer(item);
  int32_t length = text ? item_text_length(item) : 0;
  // Marks where this path begins, so that the translation below leaves the operator text already
  // in out alone. For example, a\b'c is appended as a.b''c.
  size_t start = out.size();
  for (int32_t i = 0; i < length; ++i) {
    out += text[i];
    if (text[i] == '\'') out += '\'';
  }
  translate_chars(out.data() + start, static_cast<int32_t>(out.size() - start), ".", "\\", 1);
}

/* The alternatives of one selection node, each a path text. */
std::vector<std::string> entry_paths(const layout_node *entry, where_has_text has_text,
                                     void *context) {
  std::vector<std::string> paths;
  const layout_node *path = entry->first_child;
  // The siblings form a ring, so next never becomes null at the last child; child_count is what
  // ends the walk.
  for (int32_t i = 0; path != nullptr && i < entry->child_count; ++i, path = path->next) {
    if (path->kind != node_path) continue;
    bool where = (path->flags & node_flag_where) != 0 && path->where != nullptr;
    for (int32_t k = 0; k < path->item_count && k < int32_t(layout_node_item_capacity); ++k) {
      const host_arg_item &item = path->items[k];
      if (item.id != item_path_text || item_type_canonical(item.type) != item_type_text) continue;
      // A path whose WHERE expression has no text is dropped whole, not written without its
      // condition.
      if (where && !has_text(path->where, context)) continue;
      std::string piece = where ? "(( _path_ ? '" : "( _path_ ? '";
      append_path(piece, item);
      piece += where ? "' ))" : "' )";
      paths.push_back(std::move(piece));
    }
  }
  return paths;
}

struct expression_context {
  void *pool;
};

bool expression_has_text(void *expression, void *context) {
  int32_t length = 0;
  const char *text = nullptr;
  // Only status_ok counts as having text, so a warning status also drops the path. The text itself
  // is not used, only whether the host can give it.
  return host_expr_text(nullptr, static_cast<expression_context *>(context)->pool, expression,
                        expression_text_limit, expression_text_limit, &length, &text, nullptr,
                        nullptr, nullptr) == status_ok;
}

}  // namespace

bool entry_selection_text(const layout_node *entry_list, where_has_text has_text, void *context,
                          std::string *text) {
  std::string out = "(";
  bool any = false;
  const layout_node *entry = entry_list ? entry_list->first_child : nullptr;
  for (int32_t i = 0; entry != nullptr && i < entry_list->child_count; ++i, entry = entry->next) {
    if (entry->kind != node_selection) continue;
    std::vector<std::string> paths = entry_paths(entry, has_text, context);
    // Tested before the separator is written, so an entry that gives no path leaves no stray " |
    // ".
    if (paths.empty()) continue;
    // With paths A and B in one entry and C in the next, neither with WHERE, the result is (((
    // _path_ ? 'A' ) | ( _path_ ? 'B' )) | ( _path_ ? 'C' )).
    bool bracket = paths.size() > 1 || (entry->flags & node_flag_where) != 0;
    if (any) out += " | ";
    any = true;
    if (bracket) out += "(";
    for (size_t p = 0; p < paths.size(); ++p) {
      if (p > 0) out += " | ";
      out += paths[p];
    }
    if (bracket) out += ")";
    // Stops a long list early; the test after the loop is still needed, since 32767 characters
    // here become 32768 with the closing bracket. On false, *text is left as it was.
    if (out.size() > entry_selection_capacity) return false;
  }
  out += ")";
  if (out.size() > entry_selection_capacity) return false;
  *text = any ? std::move(out) : std::string();
  return true;
}

status_t layout_select_entries(void *object, method_binding *binding, int64_t, int64_t count,
                               host_arg_item *items) {
  layout_instance &l = *layout_data(object, binding);
  method_trace trace(l.parent, binding, layout_method_select);
  status_t status = status_ok;
  const host_arg_item *skip = find_item(items, static_cast<int32_t>(count), item_skip_selection);
  // Compiles when the skip item is absent or zero; without an entry list the method just returns
  // status_ok.
  if (l.entry_list != nullptr && (skip == nullptr || skip->value.i == 0)) {
    expression_context context{object_pool(object)};
    std::string text;
    if (!entry_selection_text(l.entry_list, expression_has_text, &context, &text)) {
      status = status_selection_too_long;
    } else if (!text.empty()) {
      // An empty text never gets here, so l.entry_selection then keeps its value. The size fits an
      // int32_t because the text is at most 32767 characters.
      status = host_path_expr_compile(text.data(), static_cast<int32_t>(text.size()),
                                      &l.entry_selection);
      // A status that is neither a failure nor status_ok is reported and then cleared, so the
      // caller sees success; a failure is returned unchanged.
      if (!status_failed(status) && status != status_ok) {
        host_report_rc(nullptr, status);
        status = status_ok;
      }
    }
  }
  return status;
}

}  // namespace vek
