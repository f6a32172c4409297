/*
 * A stored layout template decoded from its bytes, for vekhost layout's
 * list and dump: the template's own part (name, description, notes,
 * attributes, variables) and the five trees of TEMPLATE.LAYOUT.
 */
#ifndef VEK_TOOLS_VEKHOST_LAYOUT_STORED_H
#define VEK_TOOLS_VEKHOST_LAYOUT_STORED_H

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vekhost {

struct stored_item {
  uint16_t id = 0;
  uint16_t type = 0;                 /* the stored type */
  int64_t integer = 0;               /* types 1, 2, 3, 13, 57, 59, 61 */
  double number = 0;                 /* type 5 */
  std::string text;                  /* types 6, 20, 66 */
  std::vector<std::pair<std::string, std::string>> style;   /* type 12 */
};

struct stored_node {
  int32_t kind = 0;
  uint32_t flags = 0;
  std::optional<std::string> where;
  std::vector<stored_item> items;
  std::unique_ptr<stored_node> header;
  std::unique_ptr<stored_node> footer;
  std::vector<stored_node> children;
};

struct stored_variable {
  std::string name;
  std::string kind;                  /* dynamic, macro or nmacro */
  std::optional<std::string> default_value;
  std::optional<std::string> label;
};

/* The trees in stored order: page header, page footer, by-group, entry
 * list, root region. */
constexpr std::array<const char *, 5> stored_tree_names = {"page_header", "page_footer", "by_group",
                                                           "entries", "root"};

struct stored_layout {
  std::string class_name;
  std::string name;
  std::string description;
  std::string notes;
  std::vector<std::pair<std::string, stored_item>> attributes;
  std::vector<stored_variable> variables;
  std::array<std::unique_ptr<stored_node>, 5> trees;
};

/* Decodes a template's stored bytes (what method 183 wrote, after the
 * file's header) of the class; false with *error saying what is wrong. */
bool decode_stored_layout(const std::string &class_name, const std::string &bytes,
                          stored_layout *out, std::string *error);

/* The number of nodes in a template's stored bytes, reading no more than
 * it must; false when they are damaged. */
bool count_stored_nodes(const std::string &class_name, const std::string &bytes, size_t *nodes);

/* The name of a node kind ("region", "cell", ...). */
const char *node_kind_name(int32_t kind);

}  // namespace vekhost

#endif
