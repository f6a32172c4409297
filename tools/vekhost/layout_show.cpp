/*
 * Turns a decoded stored layout into text in three forms: JSON, an indented outline and a short
 * list of tree names. The JSON form goes in two steps, first a tree of json::value built from the
 * layout, then write_value, which chooses the line breaks. The outline is written straight from
 * the stored structures with its own, looser quoting. Both walk a node by recursion through its
 * header, its footer and then its children. What is absent becomes null in JSON and is left out of
 * the outline. No state is kept between calls; the output string is handed down by reference.
 */
#include "tools/vekhost/layout_show.h"

#include <cmath>
#include <cstdio>

#include "host/item.h"
#include "hostkernel/json.h"
#include "hostkernel/names.h"

namespace vekhost {

namespace {

namespace json = hk::json;

// This helper and the ones after it set kind together with the field that belongs to it.
// write_value looks at kind alone to choose the field, so the two must always match.
json::value text_value(const std::string &text) {
  json::value v;
  v.kind = json::kind::string;
  v.text = text;
  return v;
}

json::value integer_value(int64_t n) {
  json::value v;
  v.kind = json::kind::integer;
  v.integer = n;
  return v;
}

json::value boolean_value(bool b) {
  json::value v;
  v.kind = json::kind::boolean;
  v.boolean = b;
  return v;
}

// A missing text becomes a default json::value, written as null, which keeps it distinct from a
// text that is present but empty.
json::value optional_text(const std::optional<std::string> &text) {
  return text ? text_value(*text) : json::value{};
}

json::value object_value() {
  json::value v;
  v.kind = json::kind::object;
  return v;
}

json::value array_value() {
  json::value v;
  v.kind = json::kind::array;
  return v;
}

// Members are appended and written in the order of the calls. Nothing looks for a key that is
// already there.
void put(json::value &object, const char *key, json::value v) {
  object.members.emplace_back(key, std::move(v));
}

// The item's type decides which of its fields holds the value: integer for characters, booleans
// and types not named here, number for doubles, text for the three string types, style for
// objects.
json::value item_value(const stored_item &item) {
  switch (item.type) {
    case vek::item_type_char: return text_value(std::string(1, static_cast<char>(item.integer)));
    case vek::item_type_boolean: return boolean_value(item.integer != 0);
    case vek::item_type_double: {
      json::value v;
      // JSON has no way to write NaN or an infinity, so such a number becomes null.
      if (!std::isfinite(item.number)) return v;
      v.kind = json::kind::number;
      v.number = item.number;
      return v;
    }
    case vek::item_type_cstring: case vek::item_type_text: case vek::item_type_host_string:
      return text_value(item.text);
    case vek::item_type_object: {
      json::value v = object_value();
      for (const auto &[name, text] : item.style) v.members.emplace_back(name, text_value(text));
      return v;
    }
    default: return integer_value(item.integer);
  }
}

// A null node gives null, which is how an absent tree, header or footer appears. Children are an
// array in any case, empty for a leaf, so a reader finds the same keys in every node.
json::value node_value(const stored_node *node) {
  if (node == nullptr) return {};
  json::value v = object_value();
  put(v, "kind", integer_value(node->kind));
  put(v, "flags", integer_value(node->flags));
  json::value items = array_value();
  for (const stored_item &item : node->items) {
    json::value i = object_value();
    put(i, "id", integer_value(item.id));
    put(i, "type", integer_value(item.type));
    put(i, "value", item_value(item));
    items.items.push_back(std::move(i));
  }
  put(v, "items", std::move(items));
  put(v, "where", optional_text(node->where));
  put(v, "header", node_value(node->header.get()));
  put(v, "footer", node_value(node->footer.get()));
  json::value children = array_value();
  for (const stored_node &child : node->children) children.items.push_back(node_value(&child));
  put(v, "children", std::move(children));
  return v;
}

void write_string(std::string &out, const std::string &text) {
  out += '"';
  // The bytes are taken as unsigned so that those from 0x80 up do not compare as negative and fall
  // under the control character test. They pass through unchanged, which leaves UTF-8 text as it
  // was.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// Decides whether a value fits on one line. An object does when it has no array member, not even
// an empty one, and its object members are flat too. An item with a style object as its value so
// stays on one line, while a node, which has items and children arrays, is always spread out.
bool flat(const json::value &v) {
  if (v.kind == json::kind::array) return v.items.empty();
  if (v.kind != json::kind::object) return true;
  for (const auto &[key, member] : v.members)
    if (member.kind == json::kind::array || (member.kind == json::kind::object && !flat(member)))
      return false;
  return true;
}

// Writes from the current position without leading spaces, since the caller has already placed the
// padding or the key. The indent is the column of the closing bracket; members stand 2 further in.
void write_value(std::string &out, const json::value &v, int indent) {
  std::string pad(static_cast<size_t>(indent + 2), ' ');
  bool one_line = flat(v);
  switch (v.kind) {
    case json::kind::null: out += "null"; return;
    case json::kind::boolean: out += v.boolean ? "true" : "false"; return;
    case json::kind::integer: out += std::to_string(v.integer); return;
    case json::kind::number: {
      char number[32];
      // 17 significant digits are enough to read back the same double, at the price of forms such
      // as 0.10000000000000001 for 0.1.
      std::snprintf(number, sizeof number, "%.17g", v.number);
      out += number;
      return;
    }
    case json::kind::string: write_string(out, v.text); return;
    case json::kind::array:
      if (v.items.empty()) {
        out += "[]";
        return;
      }
      out += "[\n";
      // A non-empty array puts each element on its own line, even when all are scalars. The last
      // one gets a line break but no comma, as JSON allows no trailing comma.
      for (size_t i = 0; i < v.items.size(); ++i) {
        out += pad;
        write_value(out, v.items[i], indent + 2);
        out += i + 1 < v.items.size() ? ",\n" : "\n";
      }
      out += std::string(static_cast<size_t>(indent), ' ') + "]";
      return;
    case json::kind::object:
      if (v.members.empty()) {
        out += "{}";
        return;
      }
      out += one_line ? "{" : "{\n";
      for (size_t i = 0; i < v.members.size(); ++i) {
        if (!one_line) out += pad;
        write_string(out, v.members[i].first);
        out += ": ";
        write_value(out, v.members[i].second, indent + 2);
        // The last member gets neither comma nor line break; the closing step below adds the break
        // itself. A flat object comes out as {"name": "a", "label": null}.
        if (i + 1 < v.members.size()) out += one_line ? ", " : ",\n";
      }
      out += one_line ? "}" : "\n" + std::string(static_cast<size_t>(indent), ' ') + "}";
      return;
  }
}

// An id without a known name is shown as its decimal number, so the item is still identified.
std::string item_name(uint16_t id) {
  std::string_view name = hk::id_name(id);
  return name.empty() ? std::to_string(id) : std::string(name);
}

std::string item_display(const stored_item &item) {
  switch (item.type) {
    case vek::item_type_char: return "'" + std::string(1, static_cast<char>(item.integer)) + "'";
    case vek::item_type_cstring: case vek::item_type_text: case vek::item_type_host_string: {
      /* As written, but for quotes and control characters. */
      std::string out = "\"";
      // A control character becomes \x and two hex digits, taken from the high and the low half of
      // the byte: 0x1B gives \x1b. Backslashes are not doubled, so this form is for reading; the
      // JSON form is the one to parse.
      for (unsigned char c : item.text) {
        if (c == '"') out += "\\\"";
        else if (c < 0x20 || c == 0x7F) out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
        else out += static_cast<char>(c);
      }
      return out + "\"";
    }
    // The style pairs stand in brackets with a space between them, such as [a=1 b=2], and their
    // texts are not quoted.
    case vek::item_type_object: {
      std::string out = "[";
      for (size_t i = 0; i < item.style.size(); ++i) {
        if (i > 0) out += " ";
        out += item.style[i].first + "=" + item.style[i].second;
      }
      return out + "]";
    }
    case vek::item_type_boolean: return item.integer ? "true" : "false";
    case vek::item_type_double: {
      char number[32];
      std::snprintf(number, sizeof number, "%g", item.number);
      return number;
    }
    default: return std::to_string(item.integer);
  }
}

// Writes the node's line, then its subtree one level deeper. The role labels a header or footer;
// it is null for children and for the root, which get no label. The node's flags are not shown
// here, unlike in the JSON form.
void outline_node(std::string &out, const stored_node &node, int depth, const char *role) {
  out += std::string(static_cast<size_t>(depth * 2), ' ');
  if (role) out += std::string(role) + ": ";
  out += node_kind_name(node.kind);
  for (const stored_item &item : node.items) out += " " + item_name(item.id) + "=" + item_display(item);
  if (node.where) out += " where (" + *node.where + ")";
  out += "\n";
  if (node.header) outline_node(out, *node.header, depth + 1, "header");
  if (node.footer) outline_node(out, *node.footer, depth + 1, "footer");
  for (const stored_node &child : node.children) outline_node(out, child, depth + 1, nullptr);
}

}  // namespace

std::string layout_json(const stored_layout &layout) {
  json::value v = object_value();
  put(v, "name", text_value(layout.name));
  put(v, "class", text_value(layout.class_name));
  put(v, "description", text_value(layout.description));
  put(v, "notes", text_value(layout.notes));
  json::value attributes = array_value();
  for (const auto &[name, value] : layout.attributes) {
    json::value a = object_value();
    put(a, "name", text_value(name));
    put(a, "value", item_value(value));
    attributes.items.push_back(std::move(a));
  }
  put(v, "attributes", std::move(attributes));
  json::value variables = array_value();
  for (const stored_variable &variable : layout.variables) {
    json::value a = object_value();
    put(a, "name", text_value(variable.name));
    put(a, "kind", text_value(variable.kind));
    put(a, "default", optional_text(variable.default_value));
    put(a, "label", optional_text(variable.label));
    variables.items.push_back(std::move(a));
  }
  put(v, "variables", std::move(variables));
  json::value trees = object_value();
  // The index ties each tree to its name, so stored_tree_names must keep the order of
  // layout.trees. An absent tree is still written, as null, so the keys are the same for all
  // layouts.
  for (size_t i = 0; i < layout.trees.size(); ++i)
    put(trees, stored_tree_names[i], node_value(layout.trees[i].get()));
  put(v, "trees", std::move(trees));
  std::string out;
  write_value(out, v, 0);
  return out + "\n";
}

std::string layout_outline(const stored_layout &layout) {
  std::string out = "template " + layout.name + " (" + layout.class_name + ")\n";
  // Empty texts and absent defaults or labels get no output here, whereas the JSON form keeps
  // their keys.
  if (!layout.description.empty()) out += "description: " + layout.description + "\n";
  if (!layout.notes.empty()) out += "notes: " + layout.notes + "\n";
  for (const auto &[name, value] : layout.attributes)
    out += "attribute " + name + " = " + item_display(value) + "\n";
  for (const stored_variable &v : layout.variables) {
    out += "variable " + v.name + " (" + v.kind + ")";
    if (v.default_value) out += " default " + *v.default_value;
    if (v.label) out += " label " + *v.label;
    out += "\n";
  }
  for (size_t i = 0; i < layout.trees.size(); ++i) {
    if (!layout.trees[i]) continue;
    out += std::string(stored_tree_names[i]) + ":\n";
    // Depth 1 puts the root node 2 spaces in, under the tree's name at the start of the line.
    outline_node(out, *layout.trees[i], 1, nullptr);
  }
  return out;
}

std::string layout_tree_list(const stored_layout &layout) {
  std::string out;
  for (size_t i = 0; i < layout.trees.size(); ++i) {
    if (!layout.trees[i]) continue;
    // The comma goes before each name but the first, so none is left at the end.
    if (!out.empty()) out += ",";
    out += stored_tree_names[i];
  }
  return out.empty() ? "none" : out;
}

}  // namespace vekhost
