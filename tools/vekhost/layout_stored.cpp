/*
 * Turns the stored bytes of a layout template into a stored_layout, counts the nodes in such bytes
 * without building them, and names node kinds. Two independent readers follow the same byte order:
 * decoder fills structures through the hk stream functions and explains a failure in *error, while
 * skipper moves an index over the raw bytes. Both take the template's own part first and go on to
 * five optional trees when the class is TEMPLATE.LAYOUT. Position is the state their reads share,
 * so reads must happen in stored order, and a change to the format has to be made in both readers.
 */
#include "tools/vekhost/layout_stored.h"

#include "host/item.h"
#include "hostkernel/store_values.h"

namespace vekhost {

namespace {

constexpr uint32_t flag_children = 0x1, flag_where = 0x2, flag_header = 0x4, flag_footer = 0x8;
// The root of a tree is level 1 and headers, footers and children each add one, so level 256 is
// read and 257 is refused. This bounds the recursion that damaged bytes could otherwise drive.
constexpr int level_limit = 256;

struct decoder {
  vek::store_stream stream;
  std::string *error;

  // The result is false in each case, so a caller can return it directly or chain it after ||.
  // error must point to a string.
  bool fail(const std::string &what) {
    *error = what + " at byte " + std::to_string(stream.offset);
    return false;
  }

  bool integer(int32_t *value) {
    return hk::read_stored_int(stream, value) || fail("the stored trees end early");
  }

  bool item(stored_item *out) {
    hk::read_value value;
    if (vek::status_failed(hk::read_stored_value(stream, &value)))
      return fail("a stored value is damaged");
    out->id = value.item.id;
    out->type = value.item.type;
    switch (out->type) {
      case vek::item_type_double: out->number = value.item.value.d; break;
      case vek::item_type_cstring: case vek::item_type_text: case vek::item_type_host_string:
        out->text = std::string(value.text);
        break;
      case vek::item_type_object:
        for (auto [name, text] : value.style) out->style.emplace_back(name, text);
        break;
      case vek::item_type_uint: case vek::item_type_uint_number:
        out->integer = value.item.value.u;
        break;
      case vek::item_type_ushort: out->integer = value.item.value.us; break;
      case vek::item_type_short: out->integer = value.item.value.s; break;
      // Going through unsigned char keeps the value in 0 to 255: the byte 0xFF becomes 255, not
      // -1.
      case vek::item_type_char: out->integer = static_cast<unsigned char>(value.item.value.c); break;
      case vek::item_type_boolean: out->integer = value.item.value.counted.boolean; break;
      default: out->integer = value.item.value.i; break;
    }
    return true;
  }

  bool text(std::string *out) {
    stored_item i;
    if (!item(&i)) return false;
    if (i.type != vek::item_type_text) return fail("the template's part is damaged");
    *out = i.text;
    return true;
  }

  bool count(int32_t *out) {
    stored_item i;
    if (!item(&i)) return false;
    if (i.type != vek::item_type_int || i.integer < 0) return fail("the template's part is damaged");
    *out = static_cast<int32_t>(i.integer);
    return true;
  }

  /* The template's own part: name, description, notes, attributes and
   * variables, each piece a value of id 0. */
  bool template_part(stored_layout *out) {
    int32_t n = 0;
    if (!text(&out->name) || !text(&out->description) || !text(&out->notes) || !count(&n))
      return false;
    for (int32_t i = 0; i < n; ++i) {
      std::string name;
      stored_item value;
      if (!text(&name) || !item(&value)) return false;
      out->attributes.emplace_back(std::move(name), std::move(value));
    }
    if (!count(&n)) return false;
    static const char *const kinds[] = {"dynamic", "macro", "nmacro"};
    for (int32_t i = 0; i < n; ++i) {
      stored_variable v;
      int32_t kind = 0, has_default = 0;
      std::string default_value, label;
      if (!text(&v.name) || !count(&kind) || !count(&has_default) || !text(&default_value) ||
          !text(&label))
        return false;
      if (kind < 1 || kind > 3) return fail("a variable's kind is damaged");
      v.kind = kinds[kind - 1];
      // The flag tells an empty default from no default. A label has no flag, so an empty one
      // counts as absent.
      if (has_default) v.default_value = default_value;
      if (!label.empty()) v.label = label;
      out->variables.push_back(std::move(v));
    }
    return true;
  }

  // Reads kind, flags, the child count if flagged, the WHERE text if flagged, the item count and
  // items, then the header, footer and child nodes. The child count thus comes well before the
  // children, and moving one read shifts those that follow.
  bool node(stored_node *out, int level) {
    if (level > level_limit) return fail("the stored trees nest too deep");
    int32_t kind = 0, flags = 0, children = 0, count = 0;
    if (!integer(&kind) || !integer(&flags)) return false;
    out->kind = kind;
    out->flags = static_cast<uint32_t>(flags);
    if ((out->flags & flag_children) && !integer(&children)) return false;
    if (out->flags & flag_where) {
      std::string_view text;
      if (!hk::read_stored_text(stream, &text)) return fail("a WHERE expression is damaged");
      out->where = std::string(text);
    }
    if (!integer(&count)) return false;
    if (count < 0 || count > 20) return fail("a node holds " + std::to_string(count) + " items");
    out->items.resize(static_cast<size_t>(count));
    for (stored_item &i : out->items)
      if (!item(&i)) return false;
    if (out->flags & flag_header) {
      out->header = std::make_unique<stored_node>();
      if (!node(out->header.get(), level + 1)) return false;
    }
    if (out->flags & flag_footer) {
      out->footer = std::make_unique<stored_node>();
      if (!node(out->footer.get(), level + 1)) return false;
    }
    // Even the smallest node takes three 4-byte integers (kind, flags, item count), so 120 bytes
    // can hold at most 10 nodes. Checking before the resize keeps a damaged count from asking for
    // a huge allocation.
    if (children < 0 || children > stream.length / 12) return fail("a child count is damaged");
    out->children.resize(static_cast<size_t>(children));
    for (stored_node &child : out->children)
      if (!node(&child, level + 1)) return false;
    return true;
  }
};

}  // namespace

bool decode_stored_layout(const std::string &class_name, const std::string &bytes,
                          stored_layout *out, std::string *error) {
  out->class_name = class_name;
  decoder d{hk::store_stream_over(bytes), error};
  if (!d.template_part(out)) return false;
  // For another class the work ends here: trees is left untouched and the check for leftover bytes
  // is not reached.
  if (class_name != "TEMPLATE.LAYOUT") return true;
  for (auto &tree : out->trees) {
    int32_t present = 0;
    if (!d.integer(&present)) return false;
    if (present <= 0) continue;
    tree = std::make_unique<stored_node>();
    if (!d.node(tree.get(), 1)) return false;
  }
  if (d.stream.offset != d.stream.length) return d.fail("bytes follow the trees");
  return true;
}

namespace {

/* Walks stored values and nodes without keeping them. */
struct skipper {
  std::string_view bytes;
  size_t at = 0;

  // Integers start on a 4-byte boundary counted from the start of bytes: after a text ending at 9,
  // at moves to 12. The size test comes first because size() - 4 would wrap for shorter input.
  // Building the value from single bytes, lowest first, makes it independent of the machine's byte
  // order.
  bool integer(int32_t *value) {
    at = (at + 3) & ~size_t{3};
    if (bytes.size() < 4 || at > bytes.size() - 4) return false;
    auto p = reinterpret_cast<const unsigned char *>(bytes.data() + at);
    *value = static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                  uint32_t{p[3]} << 24);
    at += 4;
    return true;
  }

  // integer() leaves at no greater than bytes.size(), so the subtraction cannot wrap. Padding
  // after the text is skipped by the next integer(), not here.
  bool text() {
    int32_t length = 0;
    if (!integer(&length) || length < 0 || static_cast<size_t>(length) > bytes.size() - at)
      return false;
    at += static_cast<size_t>(length);
    return true;
  }

  bool value() {
    int32_t id = 0, type = 0, n = 0;
    if (!integer(&id) || !integer(&type)) return false;
    switch (type) {
      case vek::item_type_double: return integer(&n) && integer(&n);
      case vek::item_type_cstring: case vek::item_type_text: case vek::item_type_host_string:
        return text();
      case vek::item_type_object:
        if (!integer(&n) || n < 0) return false;
        for (int32_t i = 0; i < 2 * n; ++i)
          if (!text()) return false;
        return true;
      default: return integer(&n);
    }
  }

  bool values(int32_t count) {
    for (int32_t i = 0; i < count; ++i)
      if (!value()) return false;
    return true;
  }

  /* A count stored as a value (the template's part). */
  bool counted(int32_t *count) {
    int32_t id = 0, type = 0;
    return integer(&id) && integer(&type) && type == vek::item_type_int && integer(count) &&
           *count >= 0;
  }

  bool node(size_t *nodes, int level) {
    int32_t kind = 0, flags = 0, children = 0, count = 0;
    if (level > level_limit || !integer(&kind) || !integer(&flags)) return false;
    if ((flags & flag_children) && !integer(&children)) return false;
    if ((flags & flag_where) && !text()) return false;
    if (!integer(&count) || count < 0 || !values(count)) return false;
    // Headers and footers count as nodes too: a node with a plain header and two leaf children
    // adds 4.
    ++*nodes;
    if ((flags & flag_header) && !node(nodes, level + 1)) return false;
    if ((flags & flag_footer) && !node(nodes, level + 1)) return false;
    for (int32_t i = 0; i < children; ++i)
      if (!node(nodes, level + 1)) return false;
    return true;
  }
};

}  // namespace

bool count_stored_nodes(const std::string &class_name, const std::string &bytes, size_t *nodes) {
  *nodes = 0;
  skipper s{bytes};
  int32_t count = 0;
  // These numbers mirror template_part: name, description and notes are three values, an attribute
  // is two (name, value) and a variable five (name, kind, default flag, default, label).
  if (!s.values(3) || !s.counted(&count) || !s.values(2 * count) || !s.counted(&count) ||
      !s.values(5 * count))
    return false;
  if (class_name != "TEMPLATE.LAYOUT") return true;
  for (int tree = 0; tree < 5; ++tree) {
    int32_t present = 0;
    if (!s.integer(&present)) return false;
    if (present > 0 && !s.node(nodes, 1)) return false;
  }
  return true;
}

const char *node_kind_name(int32_t kind) {
  static const char *const names[] = {
      "region",      "cell",        "title line",   "footnote line", "text line",  "path",
      "new page",    "image",       "date",         "page number",   "container",  "selection",
      "entry list",  "page header", "page footer",  "header region", "footer region",
      "by-group region",
  };
  // The 18 must match the number of names. Kind 17 gives "by-group region"; 18 and -1 give
  // "unknown".
  return kind >= 0 && kind < 18 ? names[kind] : "unknown";
}

}  // namespace vekhost
